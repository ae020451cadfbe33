#pragma once
// Archives and runs for the tests of ortin4report.

#include "archive_builder.h"
#include "device_log.h"
#include "program_run.h"
#include "test_files.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ortin::cli::test {

// A record of every kind, by slot: all event codes 0..55 and 255, plain, block and
// relay entries, blank slots, times and dates without value, out-of-range fields.
ArchiveRecord MixedRecord(std::size_t slot);

// The whole ring of MixedRecord, write position 1,000.
std::vector<std::uint8_t> MixedArchive();

// A young ring: 40 records written from slot 0 (SlotRecord), the rest blank.
std::vector<std::uint8_t> YoungArchive();

// The device of the tests' support writes the readouts (device_log.h).
using ortin::test::DeviceReadout;
using ortin::test::DeviceRecord;

// The tests' support reads files (test_files.h) and runs the program in-process.
using ortin::test::ReadFileBytes;
using ortin::test::ReadFileText;
using CliRun = ortin::test::ProgramRun;

// RunCli with these arguments and `standardInput` as its input, capturing both output streams.
CliRun RunWith(const std::vector<std::string>& args, const std::string& standardInput = {});

}  // namespace ortin::cli::test
