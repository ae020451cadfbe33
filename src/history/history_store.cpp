#include "history_store.h"

#include "archive_file.h"
#include "calendar_day.h"
#include "record_texts.h"
#include "sha256.h"

// Std
#include <algorithm>
#include <limits>
#include <map>
#include <tuple>
#include <utility>

namespace ortin::history {

namespace {

// The readout's key in the store: never empty, as an empty one would pass any later
// readout for one already stored.
std::string hexSha256(std::span<const std::uint8_t> bytes)
{
    Sha256 hash;
    hash.add(bytes);
    std::string hex = hash.hex();
    if (hex.empty())
        throw SqlError::StoreFault(SqlError::Kind::Failed, "SHA-256 не удалось вычислить");
    return hex;
}

ArchiveRecord recordOf(SqlBytes bytes)
{
    std::array<std::uint8_t, kRecordBytes> eight{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), kRecordBytes), eight.begin());
    return ArchiveRecord::fromBytes(eight);
}

ReadoutRing ringOf(SqlBytes bytes, std::string_view sha256)
{
    return ReadoutRing{ArchiveImage::fromFileBytes(bytes), std::string(sha256)};
}

// The statements of the store, written once for every engine.
constexpr std::string_view kInsertSite = "INSERT INTO sites (name) VALUES ($1) ON CONFLICT (name) DO NOTHING";
constexpr std::string_view kSiteId = "SELECT id FROM sites WHERE name = $1";
constexpr std::string_view kReadoutOfSite = "SELECT count(*) FROM readouts WHERE site_id = $1 AND sha256 = $2";
constexpr std::string_view kSitesWithFile =
    "SELECT s.name FROM readouts r JOIN sites s ON s.id = r.site_id WHERE r.sha256 = $1 AND r.site_id <> $2";
// The site's readouts in the order taken: the key of each one's place, with its id
// and the count of records it brought.
constexpr std::string_view kOrder =
    "SELECT place, id, new_records, skipped FROM readouts WHERE site_id = $1 ORDER BY place";
constexpr std::string_view kNewest = "SELECT place, id FROM readouts WHERE site_id = $1 ORDER BY place DESC LIMIT 1";
constexpr std::string_view kRingAt = "SELECT bytes, sha256 FROM readouts WHERE id = $1";
constexpr std::string_view kSetPlace = "UPDATE readouts SET place = $2 WHERE id = $1";
constexpr std::string_view kInsertReadout =
    "INSERT INTO readouts (site_id, sha256, file_name, file_bytes, bytes, added_at, place, joined, new_records) "
    "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) RETURNING id";
constexpr std::string_view kInsertRecords = "INSERT INTO records (readout_id, idx, site_id, slot, bytes, code, entry, day) VALUES ";
constexpr std::size_t kRecordColumns = 8;
// Records go in by statements of this many rows, then of halves of it for the rest:
// a few round trips per readout, and a few statements for every count.
constexpr std::size_t kRecordsPerInsert = 128;
constexpr std::string_view kDeleteRecords = "DELETE FROM records WHERE readout_id = $1";
constexpr std::string_view kDeleteFirstRecords = "DELETE FROM records WHERE readout_id = $1 AND idx <= $2";
constexpr std::string_view kSetJoin =
    "UPDATE readouts SET joined = $2, new_records = $3, skipped = $4 WHERE id = $1";
constexpr std::string_view kSites = "SELECT id, name FROM sites";
constexpr std::string_view kSiteCounts =
    "SELECT count(*), CAST(coalesce(sum(new_records), 0) AS BIGINT), "
    "CAST(coalesce(sum(CASE WHEN joined = 'gap' THEN 1 ELSE 0 END), 0) AS BIGINT) "
    "FROM readouts WHERE site_id = $1";
constexpr std::string_view kReadouts =
    "SELECT place, sha256, file_name, file_bytes, added_at, joined, new_records FROM readouts "
    "WHERE site_id = $1 ORDER BY place";
// The filter's conditions on a record `r`, the same in every listing: $2 and $3 the
// days, $4 the entry, $5 the last event code of an entry, $6 the kind (0 none, 1 input,
// 2 function block, 3 relay), $7 the last entry of an input, $8 and $9 the relay codes.
#define ORTIN_RECORD_FILTER \
    "AND (CAST($2 AS BIGINT) IS NULL OR r.day >= CAST($2 AS BIGINT)) " \
    "AND (CAST($3 AS BIGINT) IS NULL OR r.day <= CAST($3 AS BIGINT)) " \
    "AND (CAST($4 AS BIGINT) IS NULL OR (r.entry = CAST($4 AS BIGINT) AND r.code <= $5)) " \
    "AND (CAST($6 AS BIGINT) = 0 " \
    "OR (CAST($6 AS BIGINT) = 1 AND r.code <= $5 AND r.entry <= $7) " \
    "OR (CAST($6 AS BIGINT) = 2 AND r.code <= $5 AND r.entry > $7) " \
    "OR (CAST($6 AS BIGINT) = 3 AND (r.code = $8 OR r.code = $9))) "
constexpr std::string_view kRecordsNewestFirst =
    "SELECT o.place, r.idx, r.slot, r.bytes FROM readouts o JOIN records r ON r.readout_id = o.id "
    "WHERE o.site_id = $1 " ORTIN_RECORD_FILTER
    "ORDER BY o.place DESC, r.idx DESC";
// A page: $10 and $11 the place of the readout and the idx of the last record of the
// page before (null: from the newest), $12 the page's length.
constexpr std::string_view kRecordPage =
    "SELECT o.place, r.idx, r.slot, r.bytes FROM readouts o JOIN records r ON r.readout_id = o.id "
    "WHERE o.site_id = $1 " ORTIN_RECORD_FILTER
    "AND (CAST($10 AS BIGINT) IS NULL OR o.place < CAST($10 AS BIGINT) "
    "OR (o.place = CAST($10 AS BIGINT) AND r.idx < CAST($11 AS BIGINT))) "
    "AND (CAST($10 AS BIGINT) IS NULL OR o.place <= CAST($10 AS BIGINT)) "
    "ORDER BY o.place DESC, r.idx DESC LIMIT $12";
constexpr std::string_view kCountRecords =
    "SELECT count(*) FROM records r WHERE r.site_id = $1 " ORTIN_RECORD_FILTER;
constexpr std::string_view kCountUndated =
    "SELECT count(*) FROM records r WHERE r.site_id = $1 AND r.day IS NULL " ORTIN_RECORD_FILTER;
constexpr std::string_view kDayCounts =
    "SELECT r.day, "
    "sum(CASE WHEN r.code <= $5 AND r.entry <= $7 THEN 1 ELSE 0 END), "
    "sum(CASE WHEN r.code <= $5 AND r.entry > $7 THEN 1 ELSE 0 END), "
    "sum(CASE WHEN r.code = $8 OR r.code = $9 THEN 1 ELSE 0 END), "
    "count(*) FROM records r WHERE r.site_id = $1 AND r.day IS NOT NULL " ORTIN_RECORD_FILTER
    "GROUP BY r.day ORDER BY r.day";
#undef ORTIN_RECORD_FILTER
// The records before the place $2's record $3, newest first, and those after it,
// oldest first, a page at a time: a search for the first date-time reads no more than
// it needs.
constexpr std::int64_t kRecordsPerPage = 256;
constexpr std::string_view kRecordsBefore =
    "SELECT r.bytes, o.place, r.idx FROM readouts o JOIN records r ON r.readout_id = o.id WHERE o.site_id = $1 "
    "AND (o.place < $2 OR (o.place = $2 AND r.idx < $3)) ORDER BY o.place DESC, r.idx DESC LIMIT $4";
constexpr std::string_view kRecordsAfter =
    "SELECT r.bytes, o.place, r.idx FROM readouts o JOIN records r ON r.readout_id = o.id WHERE o.site_id = $1 "
    "AND (o.place > $2 OR (o.place = $2 AND r.idx > $3)) ORDER BY o.place, r.idx LIMIT $4";
constexpr std::string_view kGapReadouts =
    "SELECT place FROM readouts WHERE site_id = $1 AND joined = 'gap' ORDER BY place DESC";
constexpr std::string_view kReadoutBytes =
    "SELECT place, sha256, file_name, file_bytes, added_at, joined, new_records, bytes FROM readouts "
    "WHERE site_id = $1 ORDER BY place";
constexpr std::string_view kReadoutsAdded =
    "SELECT id, place, sha256, joined, new_records, bytes, file_bytes, file_name, skipped FROM readouts "
    "WHERE site_id = $1 ORDER BY id";
constexpr std::string_view kRecordsOfReadout =
    "SELECT idx, slot, bytes FROM records WHERE readout_id = $1 ORDER BY idx";
// Each readout's place, count and name with its record rows counted by the records'
// own key, as the listings read them.
constexpr std::string_view kReadoutRows =
    "SELECT o.place, o.new_records, o.file_name, "
    "(SELECT count(*) FROM records r WHERE r.readout_id = o.id) FROM readouts o WHERE o.site_id = $1 "
    "ORDER BY o.place";

// The places of readouts are keys of the order taken, far apart so that a readout
// placed between two takes a key between theirs; where none is left, the site's keys
// are spread out again.
constexpr std::int64_t kPlaceSpacing = std::int64_t{1} << 20;
constexpr std::int64_t kBeforeAll = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kAfterAll = std::numeric_limits<std::int64_t>::max();

// The first record with a valid date-time that kRecordsBefore or kRecordsAfter gives
// from the record `idx` of the readout at `place` on.
std::optional<ArchiveRecord> firstDateTime(SqlConnection& db, std::string_view sql, std::int64_t siteId,
                                           std::int64_t place, std::int64_t idx)
{
    std::string iso;
    for (std::int64_t read = kRecordsPerPage; read == kRecordsPerPage;) {
        read = 0;
        const auto rows = db.query(sql, {siteId, place, idx, kRecordsPerPage});
        while (rows->next()) {
            ++read;
            const ArchiveRecord record = recordOf(rows->bytes(0));
            if (AppendIsoDateTime(iso, record))
                return record;
            place = rows->integer(1);
            idx = rows->integer(2);
        }
    }
    return std::nullopt;
}

// The newest record with a valid date-time before the readout at `place`, and the
// oldest from it on (kBeforeAll, kAfterAll: the whole history).
std::optional<ArchiveRecord> lastDateTimeBefore(SqlConnection& db, std::int64_t siteId, std::int64_t place)
{
    return firstDateTime(db, kRecordsBefore, siteId, place, 0);
}
std::optional<ArchiveRecord> firstDateTimeFrom(SqlConnection& db, std::int64_t siteId, std::int64_t place)
{
    return firstDateTime(db, kRecordsAfter, siteId, place, 0);
}

// A readout's summary from the columns of kReadouts (and kReadoutBytes); its number
// and first seq are where it stands: `number`, after `before` records.
ReadoutSummary readoutOf(const SqlRows& rows, std::int64_t number, std::int64_t before)
{
    ReadoutSummary readout;
    readout.Number = number;
    readout.Sha256 = rows.text(1);
    readout.FileName = rows.text(2);
    readout.FileBytes = rows.integer(3);
    readout.AddedAt = rows.text(4);
    readout.Joined = JoinKindOfWord(rows.text(5));
    readout.NewRecords = rows.integer(6);
    readout.FirstSeq = before;
    return readout;
}

// A site's readouts in the order taken, as the store keeps it: the number of each
// (1 first) and its first seq follow from where it stands, and are worked out here
// rather than kept, so that a readout placed before others changes no row of theirs.
class SiteOrder {
public:
    struct Placed {
        std::int64_t Place = 0;
        std::int64_t Id = 0;
        std::int64_t NewRecords = 0;
        std::int64_t Skipped = 0;   // its records are idx Skipped + 1 on
        std::int64_t FirstSeq = 0;
        // The seq of its record `idx`.
        std::int64_t seqOf(std::int64_t idx) const { return FirstSeq + idx - Skipped; }
    };

    SiteOrder(SqlConnection& db, std::int64_t siteId)
    {
        const auto rows = db.query(kOrder, {siteId});
        std::int64_t seq = 0;
        while (rows->next()) {
            placed_.push_back(Placed{rows->integer(0), rows->integer(1), rows->integer(2), rows->integer(3), seq});
            seq += placed_.back().NewRecords;
        }
        records_ = seq;
    }

    std::size_t size() const { return placed_.size(); }
    // The readout numbered `number`, 1 to size().
    const Placed& at(std::size_t number) const { return placed_.at(number - 1); }
    // The number of the readout at `place`; 0 when no readout is there.
    std::int64_t numberOf(std::int64_t place) const
    {
        const auto found = std::lower_bound(placed_.begin(), placed_.end(), place,
                                            [](const Placed& p, std::int64_t key) { return p.Place < key; });
        return found != placed_.end() && found->Place == place ? found - placed_.begin() + 1 : 0;
    }
    std::int64_t records() const { return records_; }

    // The place for a readout after the first `after` ones: a key between its
    // neighbours'; none when they leave none between them.
    std::optional<std::int64_t> placeAfter(std::size_t after) const
    {
        if (placed_.empty())
            return kPlaceSpacing;
        if (after == placed_.size())
            return placed_.back().Place + kPlaceSpacing;
        if (after == 0)
            return placed_.front().Place - kPlaceSpacing;
        const std::int64_t low = placed_[after - 1].Place;
        const std::int64_t high = placed_[after].Place;
        if (high - low < 2)
            return std::nullopt;
        return low + (high - low) / 2;
    }

    // The places spread out again, kPlaceSpacing apart, in the same order.
    void spread(SqlConnection& db)
    {
        for (std::size_t k = 0; k < placed_.size(); ++k) {
            placed_[k].Place = static_cast<std::int64_t>(k + 1) * kPlaceSpacing;
            db.change(kSetPlace, {placed_[k].Id, placed_[k].Place});
        }
    }

private:
    std::vector<Placed> placed_;
    std::int64_t records_ = 0;
};

}  // namespace

bool ReadoutBytesSound(const ReadoutSummary& readout, std::span<const std::uint8_t> bytes)
{
    return static_cast<std::int64_t>(bytes.size()) == readout.FileBytes && hexSha256(bytes) == readout.Sha256;
}

std::optional<std::int64_t> RecordDay(const ArchiveRecord& record)
{
    if (IsBlankRecord(record) || IsIncorrectRecord(record) || !IsCalendarDay(record.Day, record.Month, record.Year))
        return std::nullopt;
    return CalendarDay::fromDate({record.Day, record.Month, record.Year}).number();
}

HistoryStore::HistoryStore(std::unique_ptr<SqlConnection> connection) : connection_(std::move(connection)) {}

namespace {

class Merger {
public:
    Merger(SqlConnection& db, std::int64_t siteId) : db_(db), siteId_(siteId) {}

    // The ring of the readout `id`, read once.
    const ReadoutRing& ring(std::int64_t id)
    {
        auto found = rings_.find(id);
        if (found != rings_.end())
            return found->second;
        const auto rows = db_.query(kRingAt, {id});
        if (!rows->next())
            throw SqlError(SqlError::Kind::Failed, "readout " + std::to_string(id) + " missing");
        return rings_.emplace(id, ringOf(rows->bytes(0), rows->text(1))).first->second;
    }

    // Inserts `records` as those of the readout, idx 1 on.
    void insertRecords(std::int64_t readoutId, const std::vector<SlotRecord>& records)
    {
        bytes_.resize(records.size());
        values_.clear();
        std::int64_t idx = 0;
        for (const auto& [slot, record] : records) {
            auto& bytes = bytes_[static_cast<std::size_t>(idx)];
            bytes = record.toBytes();
            const auto day = RecordDay(record);
            values_.insert(values_.end(), {readoutId, ++idx, siteId_, static_cast<std::int64_t>(slot.bytes()),
                                           SqlBytes(bytes), static_cast<std::int64_t>(record.EventCode),
                                           static_cast<std::int64_t>(record.EntryNumber),
                                           day ? SqlValue(*day) : SqlValue(SqlNull{})});
        }
        std::size_t done = 0;
        for (std::size_t rows = kRecordsPerInsert; rows > 0; rows /= 2) {
            for (; records.size() - done >= rows; done += rows)
                db_.change(insertStatement(rows),
                           std::span<const SqlValue>(values_).subspan(done * kRecordColumns, rows * kRecordColumns));
        }
    }

private:
    // The insert of `rows` records, with numbered values ($1 ... $8, $9 ...).
    static const std::string& insertStatement(std::size_t rows)
    {
        static const std::map<std::size_t, std::string> statements = [] {
            std::map<std::size_t, std::string> made;
            for (std::size_t count = kRecordsPerInsert; count > 0; count /= 2) {
                std::string sql(kInsertRecords);
                std::size_t parameter = 0;
                for (std::size_t row = 0; row < count; ++row) {
                    sql += row == 0 ? "(" : ", (";
                    for (std::size_t column = 0; column < kRecordColumns; ++column) {
                        sql += column == 0 ? "$" : ", $";
                        sql += std::to_string(++parameter);
                    }
                    sql += ')';
                }
                made.emplace(count, std::move(sql));
            }
            return made;
        }();
        return statements.at(rows);
    }

    SqlConnection& db_;
    std::int64_t siteId_;
    std::map<std::int64_t, ReadoutRing> rings_;
    std::vector<std::array<std::uint8_t, kRecordBytes>> bytes_;
    std::vector<SqlValue> values_;
};

AddOutcome::Kind outcomeOf(JoinKind kind)
{
    switch (kind) {
    case JoinKind::First:
        return AddOutcome::Kind::First;
    case JoinKind::Continues:
        return AddOutcome::Kind::Continues;
    case JoinKind::NothingNew:
        return AddOutcome::Kind::NothingNew;
    case JoinKind::Gap:
        break;
    }
    return AddOutcome::Kind::Gap;
}

}  // namespace

AddOutcome HistoryStore::add(const std::string& site, const std::string& fileName,
                             std::span<const std::uint8_t> bytes, const std::string& addedAt)
{
    SqlConnection& db = *connection_;
    const std::string sha256 = hexSha256(bytes);
    const ReadoutRing ring{ArchiveImage::fromFileBytes(bytes), sha256};

    Transaction transaction(db, Transaction::Kind::Write);
    db.change(kInsertSite, {site});
    const std::int64_t siteId = QueryInteger(db, kSiteId, {site});
    db.lockSite(siteId);

    AddOutcome outcome;
    if (QueryInteger(db, kReadoutOfSite, {siteId, sha256}) > 0) {
        outcome.Outcome = AddOutcome::Kind::AlreadyStored;
        transaction.commit();
        return outcome;
    }
    {
        const auto rows = db.query(kSitesWithFile, {sha256, siteId});
        while (rows->next())
            outcome.AlsoAt.emplace_back(rows->text(0));
        std::sort(outcome.AlsoAt.begin(), outcome.AlsoAt.end());
    }

    Merger merger(db, siteId);
    // The usual add is of a readout taken after every other one: only the newest is
    // read for it. The whole order is read for one that goes before others.
    std::optional<std::pair<std::int64_t, std::int64_t>> newest;  // its place and id
    {
        const auto rows = db.query(kNewest, {siteId});
        if (rows->next())
            newest.emplace(rows->integer(0), rows->integer(1));
    }
    std::optional<SiteOrder> order;
    std::size_t count = 0;
    std::size_t after = 0;
    const ReadoutRing* previous = nullptr;
    if (newest && !TakenBefore(ring, merger.ring(newest->second))) {
        previous = &merger.ring(newest->second);
    } else if (newest) {
        order.emplace(db, siteId);
        count = order->size();
        const auto ringAt = [&](std::size_t number) -> const ReadoutRing& { return merger.ring(order->at(number).Id); };
        after = PlaceAmong(ring, count, ringAt);
        previous = after > 0 ? &ringAt(after) : nullptr;
    }
    const Join join = JoinAfter(previous != nullptr ? &previous->Image : nullptr, ring.Image);
    // The readout that follows it in the taken order, and what it brings after this one.
    std::optional<std::int64_t> nextId;
    std::optional<Join> nextJoin;
    if (order && after < count) {
        nextId = order->at(after + 1).Id;
        nextJoin = JoinAfter(&ring.Image, merger.ring(*nextId).Image);
    }
    std::optional<std::int64_t> place = newest ? newest->first + kPlaceSpacing : kPlaceSpacing;
    if (order) {
        place = order->placeAfter(after);
        if (!place) {
            order->spread(db);
            place = order->placeAfter(after);
        }
    }

    const auto newRecords = static_cast<std::int64_t>(join.NewRecords.size());
    const std::int64_t readoutId = QueryInteger(
        db, kInsertReadout,
        {siteId, sha256, fileName, static_cast<std::int64_t>(bytes.size()), SqlBytes(bytes), addedAt, *place,
         JoinKindWord(join.Kind), newRecords});
    merger.insertRecords(readoutId, join.NewRecords);
    if (nextId) {
        // What the next readout brought after the one before it; what it brings after
        // this one is the newest of those (this one holds the older ones): only those
        // go, and the rest stay as they are, their idx skipping past them.
        const auto& next = order->at(after + 1);
        const Join before = JoinAfter(previous != nullptr ? &previous->Image : nullptr, merger.ring(*nextId).Image);
        const auto& kept = nextJoin->NewRecords;
        const auto newCount = static_cast<std::int64_t>(kept.size());
        if (before.NewRecords.size() == static_cast<std::size_t>(next.NewRecords) && kept.size() <= before.NewRecords.size()
            && std::equal(kept.begin(), kept.end(), before.NewRecords.end() - static_cast<std::ptrdiff_t>(kept.size()))) {
            const std::int64_t skipped = next.Skipped + next.NewRecords - newCount;
            db.change(kDeleteFirstRecords, {*nextId, skipped});
            db.change(kSetJoin, {*nextId, JoinKindWord(nextJoin->Kind), newCount, skipped});
        } else {
            db.change(kDeleteRecords, {*nextId});
            merger.insertRecords(*nextId, kept);
            db.change(kSetJoin, {*nextId, JoinKindWord(nextJoin->Kind), newCount, std::int64_t{0}});
        }
    }

    outcome.Outcome = outcomeOf(join.Kind);
    outcome.NewRecords = newRecords;
    outcome.BeforeLater = nextId.has_value();
    // A gap that ends before it starts, its own or the next one's: not this device's
    // readout (or its clock went back), refused before anything of it is kept.
    const auto gapAt = [&](std::int64_t at) {
        return std::pair(lastDateTimeBefore(db, siteId, at), firstDateTimeFrom(db, siteId, at));
    };
    const auto backwards = [](const std::pair<std::optional<ArchiveRecord>, std::optional<ArchiveRecord>>& gap) {
        return gap.first && gap.second && IsoDateTime(*gap.second) < IsoDateTime(*gap.first);
    };
    if (join.Kind == JoinKind::Gap)
        std::tie(outcome.GapFrom, outcome.GapTo) = gapAt(*place);
    if (backwards({outcome.GapFrom, outcome.GapTo})) {
        outcome.Outcome = AddOutcome::Kind::Refused;
        return outcome;  // rolled back
    }
    if (nextJoin && nextJoin->Kind == JoinKind::Gap) {
        const auto next = gapAt(order->at(after + 1).Place);
        if (backwards(next)) {
            outcome.Outcome = AddOutcome::Kind::Refused;
            std::tie(outcome.GapFrom, outcome.GapTo) = next;
            return outcome;  // rolled back
        }
    }
    transaction.commit();
    return outcome;
}

namespace {

// Every site's id and name, in the order of the names' bytes whatever collation the
// database has.
std::vector<SiteSummary> siteNames(SqlConnection& db)
{
    std::vector<SiteSummary> sites;
    const auto rows = db.query(kSites, {});
    while (rows->next()) {
        SiteSummary summary;
        summary.Id = rows->integer(0);
        summary.Name = rows->text(1);
        sites.push_back(std::move(summary));
    }
    std::sort(sites.begin(), sites.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
    return sites;
}

// The counts and the first and last record's date-time of the site `summary` names.
void summarize(SqlConnection& db, SiteSummary& summary)
{
    {
        const auto counts = db.query(kSiteCounts, {summary.Id});
        if (counts->next()) {
            summary.Readouts = counts->integer(0);
            summary.Records = counts->integer(1);
            summary.Gaps = counts->integer(2);
        }
    }
    summary.Last = lastDateTimeBefore(db, summary.Id, kAfterAll);
    summary.First = firstDateTimeFrom(db, summary.Id, kBeforeAll);
}

}  // namespace

std::vector<SiteSummary> HistoryStore::sites()
{
    std::vector<SiteSummary> sites = siteNames(*connection_);
    for (auto& summary : sites)
        summarize(*connection_, summary);
    return sites;
}

std::optional<SiteSummary> HistoryStore::site(const std::string& name)
{
    SiteSummary summary;
    {
        const auto rows = connection_->query(kSiteId, {name});
        if (!rows->next())
            return std::nullopt;
        summary.Id = rows->integer(0);
        summary.Name = name;
    }
    summarize(*connection_, summary);
    return summary;
}

std::vector<ReadoutSummary> HistoryStore::readouts(std::int64_t siteId)
{
    std::vector<ReadoutSummary> readouts;
    const auto rows = connection_->query(kReadouts, {siteId});
    std::int64_t seq = 0;
    while (rows->next()) {
        readouts.push_back(readoutOf(*rows, static_cast<std::int64_t>(readouts.size()) + 1, seq));
        seq += readouts.back().NewRecords;
    }
    return readouts;
}

namespace {

SqlValue optionalValue(const std::optional<std::int64_t>& value)
{
    return value ? SqlValue(*value) : SqlValue(SqlNull{});
}

std::int64_t kindValue(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Input:
        return 1;
    case EntryKind::FunctionBlock:
        return 2;
    case EntryKind::Relay:
        return 3;
    case EntryKind::None:
        break;
    }
    return 0;
}

std::optional<std::int64_t> entryOf(const HistoryFilter& filter)
{
    return filter.Entry ? std::optional<std::int64_t>(*filter.Entry) : std::nullopt;
}

// A record of the listings' columns (place, idx, slot, bytes), numbered by `order`.
HistoryRecord historyRecordOf(const SqlRows& rows, const SiteOrder& order)
{
    HistoryRecord record;
    const std::int64_t number = order.numberOf(rows.integer(0));
    record.Readout = number;
    record.Seq = number > 0 ? order.at(static_cast<std::size_t>(number)).seqOf(rows.integer(1)) : rows.integer(1);
    record.Slot = RingOffset::atByte(rows.integer(2));
    record.Record = recordOf(rows.bytes(3));
    return record;
}

}  // namespace

// The filter's values $2 to $9 of the listings, after the site's id (the query takes
// one list of values, so the filter's part is spelled out where it goes in).
#define ORTIN_FILTER_VALUES(filter)                                                                    \
    optionalValue((filter).FromDay), optionalValue((filter).ToDay), optionalValue(entryOf(filter)),    \
        std::int64_t{kLastEntryEventCode}, kindValue((filter).Kind), std::int64_t{kLastPlainEntry},    \
        std::int64_t{kRelayOffCode}, std::int64_t{kRelayOnCode}

void HistoryStore::forEachRecord(std::int64_t siteId, const HistoryFilter& filter,
                                 const std::function<void(const HistoryRecord&)>& visit)
{
    const SiteOrder order(*connection_, siteId);
    const auto rows = connection_->query(kRecordsNewestFirst, {siteId, ORTIN_FILTER_VALUES(filter)});
    while (rows->next())
        visit(historyRecordOf(*rows, order));
}

std::int64_t HistoryStore::countRecords(std::int64_t siteId, const HistoryFilter& filter)
{
    return QueryInteger(*connection_, kCountRecords, {siteId, ORTIN_FILTER_VALUES(filter)});
}

std::vector<HistoryRecord> HistoryStore::recordPage(std::int64_t siteId, const HistoryFilter& filter,
                                                    const std::optional<HistoryRecord>& last, std::int64_t limit)
{
    std::vector<HistoryRecord> page;
    const SiteOrder order(*connection_, siteId);
    // The page before ended at the readout numbered so, at the record of its own there.
    SqlValue place = SqlNull{};
    SqlValue idx = SqlNull{};
    if (last) {
        if (last->Readout < 1 || static_cast<std::size_t>(last->Readout) > order.size())
            return page;
        const auto& readout = order.at(static_cast<std::size_t>(last->Readout));
        place = readout.Place;
        idx = last->Seq - readout.FirstSeq + readout.Skipped;
    }
    const auto rows = connection_->query(kRecordPage, {siteId, ORTIN_FILTER_VALUES(filter), place, idx, limit});
    while (rows->next())
        page.push_back(historyRecordOf(*rows, order));
    return page;
}

std::vector<DayCount> HistoryStore::dayCounts(std::int64_t siteId, const HistoryFilter& filter)
{
    std::vector<DayCount> counts;
    const auto rows = connection_->query(kDayCounts, {siteId, ORTIN_FILTER_VALUES(filter)});
    while (rows->next()) {
        DayCount day;
        day.Day = rows->integer(0);
        day.Inputs = rows->integer(1);
        day.FunctionBlocks = rows->integer(2);
        day.Relays = rows->integer(3);
        day.Others = rows->integer(4) - day.Inputs - day.FunctionBlocks - day.Relays;
        counts.push_back(day);
    }
    return counts;
}

std::int64_t HistoryStore::countUndated(std::int64_t siteId, const HistoryFilter& filter)
{
    return QueryInteger(*connection_, kCountUndated, {siteId, ORTIN_FILTER_VALUES(filter)});
}

#undef ORTIN_FILTER_VALUES

std::vector<HistoryGap> HistoryStore::gaps(std::int64_t siteId)
{
    const SiteOrder order(*connection_, siteId);
    std::vector<std::int64_t> places;
    {
        const auto rows = connection_->query(kGapReadouts, {siteId});
        while (rows->next())
            places.push_back(rows->integer(0));
    }
    std::vector<HistoryGap> gaps;
    for (const std::int64_t place : places) {
        HistoryGap gap;
        gap.Readout = order.numberOf(place);
        gap.AfterSeq = gap.Readout > 0 ? order.at(static_cast<std::size_t>(gap.Readout)).FirstSeq : 0;
        gap.From = lastDateTimeBefore(*connection_, siteId, place);
        gap.To = firstDateTimeFrom(*connection_, siteId, place);
        gaps.push_back(std::move(gap));
    }
    return gaps;
}

void HistoryStore::forEachReadoutBytes(
    std::int64_t siteId, const std::function<void(const ReadoutSummary&, std::span<const std::uint8_t>)>& visit)
{
    const auto rows = connection_->query(kReadoutBytes, {siteId});
    std::int64_t number = 0;
    std::int64_t seq = 0;
    while (rows->next()) {
        const ReadoutSummary readout = readoutOf(*rows, ++number, seq);
        seq += readout.NewRecords;
        visit(readout, rows->bytes(7));
    }
}

}  // namespace ortin::history

namespace ortin::history {

namespace {

struct StoredReadout {
    std::int64_t Id = 0;
    std::int64_t Position = 0;  // its number in the order of the places
    JoinKind Joined = JoinKind::First;
    std::int64_t NewRecords = 0;
    std::string FileName;
    std::int64_t Skipped = 0;
};

}  // namespace

std::vector<VerifyFinding> HistoryStore::verify()
{
    SqlConnection& db = *connection_;
    Transaction read(db, Transaction::Kind::Read);
    std::vector<VerifyFinding> findings;
    for (auto& detail : db.integrityFindings())
        findings.push_back(VerifyFinding{VerifyFinding::Kind::Integrity, {}, 0, {}, std::move(detail), 0, 0});

    for (const auto& site : siteNames(db)) {
        const SiteOrder order(db, site.Id);
        std::vector<StoredReadout> stored;
        std::vector<ReadoutRing> rings;
        {
            const auto rows = db.query(kReadoutsAdded, {site.Id});
            while (rows->next()) {
                StoredReadout readout{rows->integer(0), order.numberOf(rows->integer(1)), JoinKindOfWord(rows->text(3)),
                                      rows->integer(4), std::string(rows->text(7)), rows->integer(8)};
                const SqlBytes bytes = rows->bytes(5);
                const auto finding = [&](VerifyFinding::Kind kind) {
                    findings.push_back(VerifyFinding{kind, site.Name, readout.Position, readout.FileName, {}, 0, 0});
                };
                if (hexSha256(bytes) != rows->text(2))
                    finding(VerifyFinding::Kind::BytesDiffer);
                if (static_cast<std::int64_t>(bytes.size()) != rows->integer(6))
                    finding(VerifyFinding::Kind::SizeDiffers);
                rings.push_back(ringOf(bytes, rows->text(2)));
                stored.push_back(std::move(readout));
            }
        }

        const auto merged = MergeInMemory(rings);
        for (std::size_t place = 0; place < merged.size(); ++place) {
            const StoredReadout& readout = stored[merged[place].Added];
            const Join& join = merged[place].Joined;
            const auto finding = [&](VerifyFinding::Kind kind) {
                findings.push_back(VerifyFinding{kind, site.Name, readout.Position, readout.FileName, {}, 0, 0});
            };
            if (readout.Position != static_cast<std::int64_t>(place) + 1)
                finding(VerifyFinding::Kind::PlaceDiffers);
            if (readout.Joined != join.Kind)
                finding(VerifyFinding::Kind::JoinDiffers);

            std::vector<SlotRecord> records;
            bool numbered = true;
            {
                const auto rows = db.query(kRecordsOfReadout, {readout.Id});
                while (rows->next()) {
                    numbered = numbered
                        && rows->integer(0) == readout.Skipped + static_cast<std::int64_t>(records.size()) + 1;
                    records.push_back(SlotRecord{RingOffset::atByte(rows->integer(1)), recordOf(rows->bytes(2))});
                }
            }
            if (!numbered || records != join.NewRecords
                || readout.NewRecords != static_cast<std::int64_t>(records.size()))
                finding(VerifyFinding::Kind::RecordsDiffer);
        }
    }
    read.commit();
    return findings;
}

std::vector<VerifyFinding> HistoryStore::checkCounts(const SiteSummary& site)
{
    std::vector<VerifyFinding> findings;
    const auto rows = connection_->query(kReadoutRows, {site.Id});
    std::int64_t number = 0;
    std::optional<std::int64_t> placeBefore;
    while (rows->next()) {
        const std::int64_t place = rows->integer(0);
        const std::int64_t newRecords = rows->integer(1);
        const std::int64_t counted = rows->integer(3);
        const auto finding = [&](VerifyFinding::Kind kind) {
            findings.push_back(VerifyFinding{kind, site.Name, number, std::string(rows->text(2)), {}, counted, newRecords});
        };
        ++number;
        // Two readouts at one place have no order between them.
        if (placeBefore && *placeBefore == place)
            finding(VerifyFinding::Kind::PlaceDiffers);
        placeBefore = place;
        if (counted != newRecords)
            finding(VerifyFinding::Kind::CountDiffers);
    }
    return findings;
}

}  // namespace ortin::history
