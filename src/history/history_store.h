#pragma once
// A store of site histories: every readout of a site kept whole, and the site's
// history merged from them (history_merge.h), on any engine behind SqlConnection.
//
// Adding a readout is one transaction: the readout is stored with the records it
// brings, or nothing is. Readers see the store before or after a readout, never half.

#include "history_merge.h"
#include "sql_connection.h"

// Std
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ortin::history {

// What adding one readout did.
struct AddOutcome {
    enum class Kind {
        First,          // the site's first readout
        Continues,      // NewRecords new records
        NothingNew,     // its records are all in the history already
        Gap,            // NewRecords records after a gap
        AlreadyStored,  // the same file (SHA-256) is one of the site's readouts
        Refused,        // not stored: in its place a gap would end before it starts
                        // (GapFrom later than GapTo), the mark of another device's readout
    };
    Kind Outcome = Kind::First;
    std::int64_t NewRecords = 0;
    // Taken before readouts already stored: it went in before them.
    bool BeforeLater = false;
    // Gap: the history's newest record before the gap that has a valid date-time, and
    // the readout's oldest record that has one; none where there is no such record.
    std::optional<ArchiveRecord> GapFrom;
    std::optional<ArchiveRecord> GapTo;
    // Other sites that hold the same file already.
    std::vector<std::string> AlsoAt;
};

struct SiteSummary {
    std::int64_t Id = 0;
    std::string Name;
    std::int64_t Readouts = 0;
    std::int64_t Records = 0;
    std::int64_t Gaps = 0;
    // The oldest and the newest record of the history that have a valid date-time.
    std::optional<ArchiveRecord> First;
    std::optional<ArchiveRecord> Last;
};

struct ReadoutSummary {
    std::int64_t Number = 0;  // its place in the taken order, 1 first
    std::string Sha256;
    std::string FileName;     // as given when it was added
    std::int64_t FileBytes = 0;
    std::string AddedAt;      // "YYYY-MM-DDThh:mm:ssZ"
    JoinKind Joined = JoinKind::First;
    std::int64_t NewRecords = 0;
    std::int64_t FirstSeq = 0;  // the seq of its first new record minus 1
};

// Which records a listing gives. Days are YYYYMMDD; a record without a real calendar
// date is left out once either day is given. Entry: the window's entry-number rule.
// Kind: only the records whose entry cell names an input, a function block or a relay
// (EntryOf); EntryKind::None is no such filter.
struct HistoryFilter {
    std::optional<std::int64_t> FromDay;
    std::optional<std::int64_t> ToDay;
    std::optional<std::int32_t> Entry;
    EntryKind Kind = EntryKind::None;
    bool byDate() const { return FromDay || ToDay; }
};

// The records of one day of the history that pass a filter, by what their entry cell
// names (EntryOf): Inputs + FunctionBlocks + Relays + Others = All.
struct DayCount {
    std::int64_t Day = 0;  // YYYYMMDD
    std::int64_t Inputs = 0;
    std::int64_t FunctionBlocks = 0;
    std::int64_t Relays = 0;
    std::int64_t Others = 0;
    std::int64_t all() const { return Inputs + FunctionBlocks + Relays + Others; }
    friend bool operator==(const DayCount&, const DayCount&) = default;
};

struct HistoryRecord {
    std::int64_t Seq = 0;      // place in the history, oldest 1
    std::int64_t Readout = 0;  // the readout that first brought it (its Number)
    RingOffset Slot;
    ArchiveRecord Record;
};

struct HistoryGap {
    std::int64_t AfterSeq = 0;  // the seq of the last record before the gap
    std::int64_t Readout = 0;   // the readout after the gap (its Number)
    std::optional<ArchiveRecord> From;  // as AddOutcome's GapFrom and GapTo
    std::optional<ArchiveRecord> To;
};

// One thing the check of a store found wrong.
struct VerifyFinding {
    enum class Kind {
        Integrity,     // the engine's own check: Detail holds its words
        BytesDiffer,   // a readout's bytes do not give its SHA-256
        SizeDiffers,   // a readout's bytes are not as many as its recorded size
        PlaceDiffers,  // a readout is not where a fresh merge puts it
        JoinDiffers,   // a readout joins the one before otherwise than a fresh merge says
        RecordsDiffer, // the records a readout brings differ from a fresh merge's
        CountDiffers,  // a readout's record rows (Found) are not as many as it brought (Expected)
    };
    Kind What = Kind::Integrity;
    std::string Site;
    std::int64_t Readout = 0;  // its Number; 0 for Integrity
    std::string FileName;
    std::string Detail;
    std::int64_t Found = 0;
    std::int64_t Expected = 0;
    friend bool operator==(const VerifyFinding&, const VerifyFinding&) = default;
};

// Whether `bytes` are the bytes of `readout` as it was added: its size and SHA-256.
bool ReadoutBytesSound(const ReadoutSummary& readout, std::span<const std::uint8_t> bytes);

// YYYYMMDD of a written record (neither blank nor incorrect) whose date bytes name a day
// of the calendar (calendar_day.h); none otherwise.
std::optional<std::int64_t> RecordDay(const ArchiveRecord& record);

class HistoryStore {
public:
    // A store over `connection`, whose schema must be current (see store_schema.h).
    explicit HistoryStore(std::unique_ptr<SqlConnection> connection);

    SqlConnection& connection() { return *connection_; }

    // Adds a readout of `site` (created at its first readout): `bytes` is the whole
    // file, `fileName` the name it was given as, `addedAt` the moment
    // ("YYYY-MM-DDThh:mm:ssZ"). The bytes must load as an archive that is not empty.
    // A readout that would join the history with a gap ending before it starts (its
    // own gap, or the one it would give the readout after it) is Refused, and nothing
    // of it stored. Throws SqlError; then nothing of it is stored.
    AddOutcome add(const std::string& site, const std::string& fileName, std::span<const std::uint8_t> bytes,
                   const std::string& addedAt);

    std::vector<SiteSummary> sites();
    std::optional<SiteSummary> site(const std::string& name);
    std::vector<ReadoutSummary> readouts(std::int64_t siteId);

    // The listings below read what they find; a caller that lists several of them
    // together holds a read transaction around them (sql_connection.h).

    // The records of the site's history that pass `filter`, newest first.
    void forEachRecord(std::int64_t siteId, const HistoryFilter& filter,
                       const std::function<void(const HistoryRecord&)>& visit);
    // The gaps of the site's history, newest first.
    std::vector<HistoryGap> gaps(std::int64_t siteId);

    // How many records forEachRecord gives for the same site and filter.
    std::int64_t countRecords(std::int64_t siteId, const HistoryFilter& filter);
    // A page of what forEachRecord gives, newest first: at most `limit` records, those
    // after `last` (a record of an earlier page of the same site and filter; none: from
    // the newest). A page costs about its own length however deep it lies.
    std::vector<HistoryRecord> recordPage(std::int64_t siteId, const HistoryFilter& filter,
                                          const std::optional<HistoryRecord>& last, std::int64_t limit);
    // The records that pass `filter` counted per day, oldest day first; records without
    // a real calendar date are not counted, days without records not listed.
    std::vector<DayCount> dayCounts(std::int64_t siteId, const HistoryFilter& filter);
    // How many records without a real calendar date pass `filter` (none once it has a
    // day): with dayCounts, every record countRecords counts.
    std::int64_t countUndated(std::int64_t siteId, const HistoryFilter& filter);

    // The stored bytes of each readout of the site, in the taken order. Whether they
    // are the bytes that were added is ReadoutBytesSound's to say.
    void forEachReadoutBytes(std::int64_t siteId,
                             const std::function<void(const ReadoutSummary&, std::span<const std::uint8_t>)>& visit);

    // The engine's own check, every readout's bytes against its SHA-256 and size, and
    // every site's history against a fresh merge of its readouts in the order they
    // were added. Empty when all is sound.
    std::vector<VerifyFinding> verify();

    // The cheap part of the check, for every reading of a site: its readouts each in a
    // place of its own in the taken order (PlaceDiffers), and each one's record rows as
    // many as it brought (CountDiffers; the rows counted as the listings read them).
    // Empty when all agree.
    std::vector<VerifyFinding> checkCounts(const SiteSummary& site);

private:
    std::unique_ptr<SqlConnection> connection_;
};

}  // namespace ortin::history
