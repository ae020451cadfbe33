/*
 * Builds archives whose records follow from the slot number alone, and runs the command line
 * in-process. Other tests rely on records that MixedRecord does not produce, so a changed formula
 * can break them.
 */
#include "cli_fixtures.h"

#include "cli_run.h"

namespace ortin::cli::test {

ArchiveRecord MixedRecord(std::size_t slot)
{
    if (slot % 97 == 3) {
        ArchiveRecord blank;
        blank.Year = 18;
        return blank;
    }
    ArchiveRecord r;
    // A code of 0 to 4 needs a slot divisible by 8 and entry 7 needs an odd slot, so a selection
    // of entry 7 finds no events here.
    r.EventCode = slot % 53 == 7 ? kIncorrectEvent : static_cast<std::uint8_t>(slot * 7 % 56);
    r.EntryNumber = static_cast<std::uint8_t>(slot * 37 % 256);
    r.Hours = static_cast<std::uint8_t>(slot % 24);
    r.Minutes = static_cast<std::uint8_t>(slot * 7 % 60);
    r.Seconds = static_cast<std::uint8_t>(slot * 13 % 60);
    // Day 24 needs slot % 4 == 3 and month 5 needs slot % 4 == 0, so no record is dated 24 May.
    r.Day = static_cast<std::uint8_t>(1 + slot % 28);
    r.Month = static_cast<std::uint8_t>(1 + slot % 12);
    r.Year = static_cast<std::uint8_t>(17 + slot % 3);
    if (slot % 41 == 9)
        r.Hours = r.Minutes = r.Seconds = kNoValue;
    if (slot % 43 == 11)
        r.Day = r.Month = r.Year = kNoValue;
    // Hits slots 13, 224, 435, 646 and 857.
    if (slot % 211 == 13)
        r.Hours = 30;  // out of range
    return r;
}

std::vector<std::uint8_t> MixedArchive()
{
    ortin::test::ArchiveBuilder builder;
    for (std::size_t slot = 0; slot < kRingRecords; ++slot)
        builder.slot(slot, MixedRecord(slot));
    // Position 1000 is slot 125, so the newest record is in slot 124.
    return builder.writeOffset(1000).bytes();
}

std::vector<std::uint8_t> YoungArchive()
{
    ortin::test::ArchiveBuilder builder;
    for (std::size_t slot = 0; slot < 40; ++slot)
        builder.slot(slot, ortin::test::SlotRecord(slot));
    return builder.writeOffset(40 * 8).bytes();
}

CliRun RunWith(const std::vector<std::string>& args, const std::string& standardInput)
{
    return ortin::test::RunInProcess(RunCli, args, standardInput);
}

}  // namespace ortin::cli::test
