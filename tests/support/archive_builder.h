#pragma once
// Archives built in code: a ring of records with a write position, as file bytes
// or as a loaded archive, and a temporary file holding them. The bytes are those the
// core's writer makes of an image (ArchiveImage::toFileBytes, WriteArchiveFile).

#include "archive_file.h"
#include "archive_record.h"
#include "test_files.h"
#include "utf8_path.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <ostream>
#include <vector>

namespace ortin::test {

class ArchiveBuilder {
public:
    ArchiveBuilder();

    // Writes `record` into slot `slot` (0..991).
    ArchiveBuilder& slot(std::size_t slot, const ArchiveRecord& record);
    // Fills every slot with an event record whose entry number and time tell the
    // slot apart: EntryNumber = slot % 192 + 1, Seconds/Minutes/Hours from the slot,
    // date 24.05.18 — never blank, never incorrect.
    ArchiveBuilder& fillAll();
    ArchiveBuilder& writeOffset(std::int32_t value);
    // The raw write-position bytes, for values such as FF FF FF FF.
    ArchiveBuilder& writeOffsetBytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3);

    std::vector<std::uint8_t> bytes() const;
    LoadResult loaded() const;

private:
    ArchiveImage image_;
};

// A record that tells its slot apart, as fillAll writes it.
ArchiveRecord SlotRecord(std::size_t slot);

// A file in a temporary folder of its own (TempFolder), removed when this object goes.
class TempArchiveFile {
public:
    // `name` may hold folders (made inside the temporary folder).
    explicit TempArchiveFile(const std::vector<std::uint8_t>& bytes, const std::string& name = "archive.dat");

    const std::filesystem::path& path() const { return path_; }
    std::string pathString() const { return Utf8OfPath(path_); }
    void rewrite(const std::vector<std::uint8_t>& bytes) const;

    // A name for the constructor under which the whole path has `characters` characters
    // (not bytes), with Cyrillic folder names: "архивы_объектов/Объект_…/отчёты_за_март/arhiv1.dat".
    static std::string LongCyrillicName(std::size_t characters);

private:
    TempFolder folder_;
    std::filesystem::path path_;
};

}  // namespace ortin::test

namespace ortin::test {

// Row names of parameterised tests: every case struct has a `name`.
inline constexpr auto CaseName = [](const auto& row) { return std::string(row.param.name); };

// Short ctest names: a case prints as its name, not as its bytes.
template <typename Case>
    requires requires(const Case& c) { c.name; }
void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

}  // namespace ortin::test
