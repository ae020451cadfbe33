/*
 * Examines an archive and reports its condition. Both entry points hash the whole input but pass
 * at most kFileBytes of it to checkContent, which walks the ring once from the newest record back
 * and fills an ArchiveCheck. ArchiveCheck::damaged draws the verdict from those results, and
 * CheckSummaryText prints it as the last line of the report.
 */
#include "archive_check.h"

// lib
#include "archive_image.h"
#include "file_access.h"
#include "record_texts.h"
#include "sha256.h"

// Std
#include <algorithm>
#include <array>
#include <cstdio>
#include <tuple>
#include <vector>

namespace ortin::cli {

namespace {

// Tells a time or date that is missing as a whole; a group only partly kNoValue is still held to
// the ranges.
bool allNoValue(std::uint8_t a, std::uint8_t b, std::uint8_t c)
{
    return a == kNoValue && b == kNoValue && c == kNoValue;
}

bool timeInRange(const ArchiveRecord& r) { return r.Hours <= 23 && r.Minutes <= 59 && r.Seconds <= 59; }

// Each field is tested alone, so 31.02 passes, while a Year of 0 does not.
bool dateInRange(const ArchiveRecord& r)
{
    return r.Day >= 1 && r.Day <= 31 && r.Month >= 1 && r.Month <= 12 && r.Year >= 1 && r.Year <= 99;
}

bool isWritten(const ArchiveRecord& r) { return !IsBlankRecord(r) && r.EventCode != kIncorrectEvent; }

bool outOfRange(const ArchiveRecord& r)
{
    const bool noTime = allNoValue(r.Hours, r.Minutes, r.Seconds);
    const bool noDate = allNoValue(r.Day, r.Month, r.Year);
    return (!noTime && !timeInRange(r)) || (!noDate && !dateInRange(r));
}

// Both groups must be in range, so that the order check compares only complete date-times.
bool hasDateTime(const ArchiveRecord& r) { return isWritten(r) && timeInRange(r) && dateInRange(r); }

// Year first and seconds last, so that comparing two tuples compares them in time.
auto dateTimeKey(const ArchiveRecord& r) { return std::tuple(r.Year, r.Month, r.Day, r.Hours, r.Minutes, r.Seconds); }

// Accepts the empty marker or a multiple of the record size from 0 to kRingBytes, the end of the
// ring included.
bool writeOffsetInRange(std::int32_t value)
{
    return value == kEmptyMarker
        || (value >= 0 && value <= static_cast<std::int32_t>(kRingBytes) && value % static_cast<std::int32_t>(kRecordBytes) == 0);
}

std::string yesNo(bool value) { return value ? "да" : "нет"; }

}  // namespace

bool ArchiveCheck::damaged() const
{
    // Size and write offset count even for an empty archive, the record counters only when records
    // were walked. Blank records are no damage.
    return FileBytes != kFileBytes || !WriteOffsetInRange
        || (!Empty && (IncorrectRecords > 0 || OutOfRangeRecords > 0 || BackwardsRecords > 0));
}

namespace {

// The summary from the file's first bytes (7,940 or fewer), its size and its hash.
ArchiveCheck checkContent(std::span<const std::uint8_t> head, std::uint64_t fileBytes, std::string sha256)
{
    ArchiveCheck check;
    check.Sha256 = std::move(sha256);
    check.FileBytes = fileBytes;
    const ArchiveImage image = ArchiveImage::fromFileBytes(head);
    check.WriteOffset = image.WriteOffset;
    check.WriteOffsetInRange = writeOffsetInRange(image.WriteOffset);
    check.Empty = image.isEmpty();
    // Without a newest record there is nothing to walk, so the record counters and date-times stay
    // as initialised.
    if (check.Empty)
        return check;

    const RingOffset newest = image.newestOffset();
    // The slot one step forward of the newest is the oldest one; a record there means writing has
    // gone all the way round.
    check.Wrapped = !IsBlankRecord(image.recordAt(newest.stepForward()));

    // The last dated record met on the walk. Records without a full date-time leave it alone, so
    // the comparison reaches across them.
    std::optional<ArchiveRecord> newerWithTime;
    RingOffset slot = newest;
    for (std::size_t walked = 0; walked < kRingRecords; ++walked, slot = slot.stepBack()) {
        const ArchiveRecord record = image.recordAt(slot);
        if (IsBlankRecord(record)) {
            ++check.BlankRecords;
            continue;
        }
        if (record.EventCode == kIncorrectEvent) {
            ++check.IncorrectRecords;
            continue;
        }
        // Such a record also fails hasDateTime, so it is counted but takes no part in the order
        // check.
        if (outOfRange(record))
            ++check.OutOfRangeRecords;
        if (hasDateTime(record)) {
            if (!check.NewestDateTime)
                check.NewestDateTime = FormatRecordDateTime(record);
            // Overwritten at each dated record, so what remains is the oldest by position in the
            // ring, not the smallest date.
            check.OldestDateTime = FormatRecordDateTime(record);
            // Walking back, times should not rise: 10:00 followed by an older record of 12:00 the
            // same day counts once. Equal times do not count.
            if (newerWithTime && dateTimeKey(record) > dateTimeKey(*newerWithTime))
                ++check.BackwardsRecords;
            newerWithTime = record;
        }
    }
    return check;
}

}  // namespace

ArchiveCheck CheckArchiveBytes(std::span<const std::uint8_t> bytes)
{
    Sha256 hash;
    hash.add(bytes);
    return checkContent(bytes.first(std::min(bytes.size(), kFileBytes)), bytes.size(), hash.hex());
}

std::optional<ArchiveCheck> CheckArchiveFile(const std::string& path)
{
    InputFile file = InputFile::open(path, OpenMode::ReadOnly);
    if (!file.isOpen())
        return std::nullopt;

    Sha256 hash;
    std::vector<std::uint8_t> head;
    head.reserve(kFileBytes);
    std::uint64_t total = 0;
    std::array<std::uint8_t, 65536> chunk;
    for (;;) {
        const std::size_t n = file.read(chunk);
        // A file that is no longer open after a read is taken as a failed read. This is tested
        // before n == 0, or a partly read file would pass for a complete one.
        if (!file.isOpen())
            return std::nullopt;
        if (n == 0)
            break;
        const auto got = std::span<const std::uint8_t>(chunk.data(), n);
        hash.add(got);
        total += got.size();
        // Drops to 0 once head holds kFileBytes; the rest of a longer file is still hashed and
        // counted, but not stored.
        const std::size_t keep = std::min(got.size(), kFileBytes - head.size());
        head.insert(head.end(), got.begin(), got.begin() + static_cast<std::ptrdiff_t>(keep));
    }
    return checkContent(head, total, hash.hex());
}

std::string CheckSummaryText(const std::string& fileName, const ArchiveCheck& check)
{
    // Unsigned, so that a negative offset prints as its 32-bit pattern: -1 gives 0xFFFFFFFF.
    const auto wo = static_cast<std::uint32_t>(check.WriteOffset);
    std::array<char, 16> hex{};
    std::snprintf(hex.data(), hex.size(), "0x%08X", wo);

    std::string text;
    text += "Файл: " + fileName + "\n";
    text += "SHA-256: " + check.Sha256 + "\n";
    text += "Размер: " + std::to_string(check.FileBytes) + " байт";
    text += check.FileBytes == kFileBytes ? "\n" : " (ожидается " + std::to_string(kFileBytes) + ")\n";
    text += "Позиция записи: " + std::to_string(check.WriteOffset) + " (" + hex.data() + "), ";
    if (check.Empty)
        text += "архив пуст\n";
    else
        text += check.WriteOffsetInRange ? "в допустимых пределах\n" : "вне допустимых пределов\n";
    if (check.Empty) {
        text += "Записи не проверялись: архив пуст\n";
    } else {
        text += "Запись прошла полный круг: " + yesNo(check.Wrapped) + "\n";
        text += "Пустых записей: " + std::to_string(check.BlankRecords) + "\n";
        text += "Некорректных записей (код события 255): " + std::to_string(check.IncorrectRecords) + "\n";
        text += "Записей со временем или датой вне допустимых значений: " + std::to_string(check.OutOfRangeRecords)
            + "\n";
        text += "Записей, время которых идет назад (сброс часов): " + std::to_string(check.BackwardsRecords) + "\n";
        text += "Самая новая запись: " + check.NewestDateTime.value_or("нет") + "\n";
        text += "Самая старая запись: " + check.OldestDateTime.value_or("нет") + "\n";
    }
    text += check.damaged() ? "Итог: найдены повреждения\n" : "Итог: повреждений нет\n";
    return text;
}

}  // namespace ortin::cli
