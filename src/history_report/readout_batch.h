#pragma once
// Adding a batch of readout files to one site, as ortin4history add and the history
// window both do: each file read and checked (ReadReadout), then stored in a
// transaction of its own, one after another; a file that is refused leaves the others
// to go on, a store that fails stops the batch.

#include "history_store.h"

// Std
#include <cstddef>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace ortin::history {

struct BatchFile {
    std::string Path;  // as the file is opened ("-": the input stream)
    std::string Name;  // as the readout is stored and named
};

// What became of one file.
struct BatchFileResult {
    std::optional<AddOutcome> Outcome;   // stored, or found stored already
    std::optional<std::string> Refusal;  // not stored, and why (ReadReadout's reasons,
                                         // RefusedReadoutText)
    std::vector<std::string> Warnings;   // said with it (AlsoAtText)
};

// How the batch ended early; nothing of it when every file was tried.
struct BatchEnd {
    std::optional<SqlError> StoreFailure;  // the store failed on file FailedIndex: the
    std::size_t FailedIndex = 0;           // batch stopped there, nothing of it stored
    std::size_t NotTried = 0;              // files after the last one tried
};

// The caller's part: Before runs before each file is read, false stops the batch
// there (a cancel); After runs once a file was tried, false stops the batch after it
// (an output that failed). Either may be empty.
struct BatchSteps {
    std::function<bool(std::size_t index, const BatchFile& file)> Before;
    std::function<bool(std::size_t index, const BatchFile& file, const BatchFileResult& result)> After;
};

// Adds `files` to `site` at the moment `addedAt` ("YYYY-MM-DDThh:mm:ssZ"). The site's
// name must be one SiteNameProblem lets through.
BatchEnd AddReadouts(HistoryStore& store, const std::string& site, const std::vector<BatchFile>& files,
                     const std::string& addedAt, std::istream& in, const BatchSteps& steps);

}  // namespace ortin::history
