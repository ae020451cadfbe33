#pragma once
// Settings that concern the whole process of a command-line program, made once by its
// main() (and by the benchmarks, which run the programs' work in their own process).

namespace ortin {

// Keeps the buffers of one document in the heap for the next input instead of
// mapping fresh pages each time, and lets a write into a closed pipe fail as a write
// error instead of ending the process, so that the run tells a closed standard output
// (its reader has finished: stop quietly) from a closed -o file (status 5).
void SetUpProcess();

}  // namespace ortin
