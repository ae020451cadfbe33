/*
 * Builds an archive image in memory and hands it out as file bytes, as the loader's result or as a
 * file on disk. The builder's setters all change one image and return the builder, so calls chain
 * and a later one overwrites an earlier one. The loaded form is made from the file bytes, so it
 * passes through the same loading code as a real archive.
 */
#include "archive_builder.h"

#include "archive_writer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <random>
#include <stdexcept>

namespace ortin::test {

ArchiveBuilder::ArchiveBuilder() = default;

ArchiveBuilder& ArchiveBuilder::slot(std::size_t slot, const ArchiveRecord& record)
{
    image_.setRecordAt(RingOffset::atByte(static_cast<std::int64_t>(slot * kRecordBytes)), record);
    return *this;
}

// The time is the slot number in seconds, which keeps all slots apart although codes and entries
// repeat. Slot 991 gets code 1, entry 32 and 00:16:31.
ArchiveRecord SlotRecord(std::size_t slot)
{
    ArchiveRecord r;
    r.EventCode = static_cast<std::uint8_t>(slot % 5);
    r.EntryNumber = static_cast<std::uint8_t>(slot % 192 + 1);
    r.Seconds = static_cast<std::uint8_t>(slot % 60);
    r.Minutes = static_cast<std::uint8_t>(slot / 60 % 60);
    r.Hours = static_cast<std::uint8_t>(slot / 3600 % 24);
    r.Day = 24;
    r.Month = 5;
    r.Year = 18;
    return r;
}

// Overwrites every slot, so records of a test's own must be set after this call.
ArchiveBuilder& ArchiveBuilder::fillAll()
{
    for (std::size_t i = 0; i < kRingRecords; ++i)
        slot(i, SlotRecord(i));
    return *this;
}

ArchiveBuilder& ArchiveBuilder::writeOffset(std::int32_t value)
{
    image_.WriteOffset = value;
    return *this;
}

ArchiveBuilder& ArchiveBuilder::writeOffsetBytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3)
{
    const std::array<std::uint8_t, kWriteOffsetBytes> bytes{b0, b1, b2, b3};
    return writeOffset(static_cast<std::int32_t>(ReadLe32(bytes, 0)));
}

std::vector<std::uint8_t> ArchiveBuilder::bytes() const { return image_.toFileBytes(); }

LoadResult ArchiveBuilder::loaded() const { return LoadArchiveBytes(bytes()); }

// path_ is built from folder_, so folder_ must stay declared before it.
TempArchiveFile::TempArchiveFile(const std::vector<std::uint8_t>& bytes, const std::string& name)
    : path_(folder_.path() / PathFromUtf8(name))
{
    std::filesystem::create_directories(path_.parent_path());
    rewrite(bytes);
}

std::string TempArchiveFile::LongCyrillicName(std::size_t characters)
{
    const auto count = [](const std::string& utf8) {
        return static_cast<std::size_t>(
            std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    };
    // The folder that TempFolder makes: <temp>/ortin-test-XXXXXX/.
    const std::size_t dir = count((std::filesystem::temp_directory_path() / "ortin-test-XXXXXX").string()) + 1;
    const std::string head = "архивы_объектов/Объект_";
    const std::string tail = "/отчёты_за_март/arhiv1.dat";
    std::string filler;
    // Each added letter is one character but two bytes. With a 23-character folder part, 23 for
    // the head and 26 for the tail, a request for 260 adds 188 letters. If the fixed parts are
    // already long enough, nothing is added and the path may exceed the request.
    while (dir + count(head) + count(filler) + count(tail) < characters)
        filler += "д";
    return head + filler + tail;
}

void TempArchiveFile::rewrite(const std::vector<std::uint8_t>& bytes) const
{
    if (!WriteArchiveFile(pathString(), bytes))
        throw std::runtime_error("cannot write test archive");
}

}  // namespace ortin::test
