// --help and --version of both programs (WriteProgramText): a reader that has gone is no
// failure, a full disk is.
#include "archive_builder.h"
#include "output_file.h"
#include "process_settings.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#ifndef _WIN32
#include <unistd.h>

namespace ortin {
namespace {

using test::CaseName;
using test::PrintTo;

enum class Reader { Reading, Gone, FullDisk };

struct ProgramTextCase {
    const char* name;
    Reader reader;
    WriteFailure failure;
};

class ProgramText : public ::testing::TestWithParam<ProgramTextCase> {};

TEST_P(ProgramText, IsAFailureOnlyWhereTheOutputCouldNotTakeIt)
{
    SetUpProcess();  // a write into a closed pipe fails instead of ending the process
    int pipeEnds[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipeEnds), 0);
    if (GetParam().reader == Reader::Gone)
        ::close(pipeEnds[0]);
    const std::string path =
        GetParam().reader == Reader::FullDisk ? std::string("/dev/full") : "/proc/self/fd/" + std::to_string(pipeEnds[1]);
    OutputFile file = OutputFile::create(path);
    ASSERT_EQ(file.failure(), WriteFailure::None);
    OutputFileBuffer buffer(file);
    std::ostream out(&buffer);
    EXPECT_EQ(WriteProgramText(out, "ortin4history 1.0.0\n"), GetParam().failure);
    if (GetParam().reader != Reader::Gone)
        ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

INSTANTIATE_TEST_SUITE_P(Outputs, ProgramText,
                         ::testing::Values(ProgramTextCase{"written", Reader::Reading, WriteFailure::None},
                                           ProgramTextCase{"reader_gone", Reader::Gone, WriteFailure::None},
                                           ProgramTextCase{"full_disk", Reader::FullDisk, WriteFailure::DiskFull}),
                         CaseName);

}  // namespace
}  // namespace ortin
#endif
