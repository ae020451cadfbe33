// The store over a table of readout series: whatever order the readouts come in, the
// history is the one the device wrote, each record once, with gaps where its ring went
// round between two readouts. Every case runs on each engine of the store.

#include "history_fixtures.h"
#include "pg_test_server.h"

#include "archive_builder.h"
#include "history_store.h"
#include "record_texts.h"
#include "sha256.h"
#include "store_location.h"
#include "store_open.h"
#include "store_schema.h"

// lib
#include <gtest/gtest.h>
#include <sqlite3.h>

// Std
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>
#include <thread>

namespace ortin::test {
namespace {

using history::AddOutcome;
using history::HistoryStore;
using history::JoinKind;
using history::OpenFailure;
using history::StoreAccess;
using history::StoreKind;
using history::StoreLocation;

constexpr const char* kAddedAt = "2024-06-01T12:00:00Z";


// A new, empty store of one engine: an SQLite file in a temporary folder, or a
// database of its own on the test server.
class StoreUnderTest {
public:
    explicit StoreUnderTest(Engine engine) : engine_(engine)
    {
        if (engine == Engine::Sqlite) {
            location_ = {StoreKind::SqliteFile, folder_.file("history.sqlite"), false};
        } else {
            database_.emplace();
            location_ = {StoreKind::PostgresUri, database_->uri(), false};
        }
    }

    Engine engine() const { return engine_; }
    const StoreLocation& location() const { return location_; }
    const TempFolder& folder() const { return folder_; }
    const TestDatabase& database() const { return *database_; }

    std::unique_ptr<HistoryStore> open(StoreAccess access = StoreAccess::Write) const
    {
        auto opened = history::OpenStore(location_, access);
        if (!opened.Store)
            throw std::runtime_error("store not opened: " + opened.Reason);
        return std::move(opened.Store);
    }

    // Runs statements of the engine's own SQL on the store's database, from outside the store.
    void execute(const std::string& sql) const
    {
        if (engine_ == Engine::Postgres) {
            database_->execute(sql);
            return;
        }
        sqlite3* db = nullptr;
        sqlite3_open(location_.Target.c_str(), &db);
        char* message = nullptr;
        const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        const std::string what = message != nullptr ? message : "";
        sqlite3_free(message);
        sqlite3_close(db);
        if (code != SQLITE_OK)
            throw std::runtime_error(what);
    }

private:
    Engine engine_;
    TempFolder folder_;
    std::optional<TestDatabase> database_;
    StoreLocation location_;
};

constexpr auto kEngines = {Engine::Sqlite, Engine::Postgres};
const auto kEngineName = [](const ::testing::TestParamInfo<Engine>& info) { return EngineName(info.param); };

// The site's history oldest first, as the store lists it.
std::vector<history::HistoryRecord> historyOf(HistoryStore& store, const std::string& site,
                                              const history::HistoryFilter& filter = {})
{
    std::vector<history::HistoryRecord> records;
    const auto summary = store.site(site);
    if (!summary)
        return records;
    store.forEachRecord(summary->Id, filter, [&](const history::HistoryRecord& r) { records.push_back(r); });
    std::reverse(records.begin(), records.end());
    return records;
}

std::vector<ArchiveRecord> recordsOf(const std::vector<history::HistoryRecord>& history)
{
    std::vector<ArchiveRecord> records;
    for (const auto& r : history)
        records.push_back(r.Record);
    return records;
}

// `count` readouts 50 records apart from 1200 on, and an order that adds the first and
// the last, then each of the others in turn, just after the one added before it.
std::vector<std::size_t> everyFifty(std::size_t count)
{
    std::vector<std::size_t> counts;
    for (std::size_t k = 0; k < count; ++k)
        counts.push_back(1200 + 50 * k);
    return counts;
}
std::vector<std::size_t> inwards(std::size_t count)
{
    std::vector<std::size_t> order = {0, count - 1};
    for (std::size_t k = 1; k + 1 < count; ++k)
        order.push_back(k);
    return order;
}

struct SeriesCase {
    const char* name;
    std::vector<std::size_t> counts;  // records written before each readout, in the order taken
    std::vector<std::size_t> addOrder;
    DeviceDamage damage;
};

class StoreSeries : public ::testing::TestWithParam<std::tuple<Engine, SeriesCase>> {
protected:
    Engine engine() const { return std::get<0>(GetParam()); }
    const SeriesCase& series() const { return std::get<1>(GetParam()); }
};

TEST_P(StoreSeries, GivesTheHistoryTheDeviceWrote)
{
    const SeriesCase& c = series();
    StoreUnderTest under(engine());
    auto store = under.open();
    for (const std::size_t k : c.addOrder) {
        const auto bytes = DeviceFile(c.counts[k], c.damage);
        store->add("Объект", "readout-" + std::to_string(k + 1) + ".dat", bytes, kAddedAt);
    }

    const ExpectedHistory expected = HistoryOfReadouts(c.counts, c.damage);
    const auto history = historyOf(*store, "Объект");
    EXPECT_EQ(recordsOf(history), expected.Records);
    for (std::size_t i = 0; i < history.size(); ++i)
        ASSERT_EQ(history[i].Seq, static_cast<std::int64_t>(i) + 1) << "seq numbers the history from the oldest";

    const auto summary = store->site("Объект");
    ASSERT_TRUE(summary);
    const auto readouts = store->readouts(summary->Id);
    std::vector<JoinKind> joins;
    std::vector<std::string> names;
    for (const auto& readout : readouts) {
        joins.push_back(readout.Joined);
        names.push_back(readout.FileName);
    }
    EXPECT_EQ(joins, expected.Joins);
    std::vector<std::string> takenNames;
    for (std::size_t k = 0; k < c.counts.size(); ++k)
        takenNames.push_back("readout-" + std::to_string(k + 1) + ".dat");
    EXPECT_EQ(names, takenNames) << "readouts listed in the order they were taken";
    EXPECT_EQ(summary->Gaps, std::count(joins.begin(), joins.end(), JoinKind::Gap));
    EXPECT_EQ(summary->Records, static_cast<std::int64_t>(expected.Records.size()));
    EXPECT_TRUE(store->verify().empty());
}

TEST_P(StoreSeries, EqualsTheStoreBuiltInTheOrderTaken)
{
    const SeriesCase& c = series();
    StoreUnderTest shuffled(engine());
    StoreUnderTest inOrder(engine());
    auto a = shuffled.open();
    auto b = inOrder.open();
    for (const std::size_t k : c.addOrder)
        a->add("S", "r" + std::to_string(k), DeviceFile(c.counts[k], c.damage), kAddedAt);
    for (std::size_t k = 0; k < c.counts.size(); ++k)
        b->add("S", "r" + std::to_string(k), DeviceFile(c.counts[k], c.damage), kAddedAt);

    const auto left = historyOf(*a, "S");
    const auto right = historyOf(*b, "S");
    ASSERT_EQ(left.size(), right.size());
    for (std::size_t i = 0; i < left.size(); ++i) {
        EXPECT_EQ(left[i].Seq, right[i].Seq);
        EXPECT_EQ(left[i].Readout, right[i].Readout);
        EXPECT_EQ(left[i].Slot, right[i].Slot);
        EXPECT_EQ(left[i].Record, right[i].Record);
    }
    // Page by page too: a page ends within a readout placed before others as well.
    const auto paged = [](HistoryStore& store) {
        std::vector<std::pair<std::int64_t, std::int64_t>> seqs;
        std::optional<history::HistoryRecord> last;
        for (;;) {
            const auto page = store.recordPage(store.site("S")->Id, {}, last, 97);
            if (page.empty())
                return seqs;
            for (const auto& r : page)
                seqs.emplace_back(r.Seq, r.Readout);
            last = page.back();
        }
    };
    EXPECT_EQ(paged(*a), paged(*b));
    const auto gapsA = a->gaps(a->site("S")->Id);
    const auto gapsB = b->gaps(b->site("S")->Id);
    ASSERT_EQ(gapsA.size(), gapsB.size());
    for (std::size_t i = 0; i < gapsA.size(); ++i) {
        EXPECT_EQ(gapsA[i].AfterSeq, gapsB[i].AfterSeq);
        EXPECT_EQ(gapsA[i].From, gapsB[i].From);
        EXPECT_EQ(gapsA[i].To, gapsB[i].To);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Readouts, StoreSeries,
    ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::Values(
        SeriesCase{"first_readout", {300}, {0}, {}},
        SeriesCase{"partly_filled_then_continued", {300, 700}, {0, 1}, {}},
        SeriesCase{"continuing_round_the_ring", {1200, 1500, 1800, 2500}, {0, 1, 2, 3}, {}},
        SeriesCase{"ring_went_round_gap", {1200, 2300}, {0, 1}, {}},
        SeriesCase{"exactly_a_ring_later_is_a_gap", {1200, 2192}, {0, 1}, {}},
        SeriesCase{"older_than_stored", {1200, 1500}, {1, 0}, {}},
        SeriesCase{"older_before_a_gap", {1200, 2400, 2600}, {2, 1, 0}, {}},
        SeriesCase{"gap_readout_added_between", {1200, 2400, 2600}, {0, 2, 1}, {}},
        SeriesCase{"reversed", {1100, 1300, 1500, 1700}, {3, 2, 1, 0}, {}},
        SeriesCase{"shuffled_with_gaps", {1200, 1300, 1500, 2600, 2700, 2900, 4100}, {4, 0, 6, 2, 5, 1, 3}, {}},
        SeriesCase{"damaged_records", {1200, 1500, 1700}, {2, 0, 1}, {{1300, 1450}, {1250, 1400, 1690}}},
        SeriesCase{"blank_newest_of_the_first", {1200, 1500}, {0, 1}, {{1199}, {}}},
        // Each one placed just before the last: the room between two places runs out.
        SeriesCase{"placed_between_the_same_two_again_and_again", everyFifty(26), inwards(26), {}})),
    [](const auto& row) { return EngineName(std::get<0>(row.param)) + "_" + std::get<1>(row.param).name; });

class Store : public ::testing::TestWithParam<Engine> {
protected:
    StoreUnderTest under_{GetParam()};
    std::unique_ptr<HistoryStore> store_ = under_.open();
};

TEST_P(Store, TheSameFileAgainIsAlreadyStored)
{
    const auto bytes = DeviceFile(1200);
    EXPECT_EQ(store_->add("A", "a.dat", bytes, kAddedAt).Outcome, AddOutcome::Kind::First);
    const auto again = store_->add("A", "copy.dat", bytes, kAddedAt);
    EXPECT_EQ(again.Outcome, AddOutcome::Kind::AlreadyStored);
    EXPECT_TRUE(again.AlsoAt.empty());
    EXPECT_EQ(store_->site("A")->Readouts, 1);
}

TEST_P(Store, TheSameFileForAnotherSiteIsStoredThereTooAndNamesTheFirst)
{
    const auto bytes = DeviceFile(1200);
    store_->add("A", "a.dat", bytes, kAddedAt);
    const auto other = store_->add("B", "a.dat", bytes, kAddedAt);
    EXPECT_EQ(other.Outcome, AddOutcome::Kind::First);
    EXPECT_EQ(other.AlsoAt, std::vector<std::string>{"A"});
    EXPECT_EQ(store_->site("B")->Records, store_->site("A")->Records);
}

TEST_P(Store, AReadoutWithNothingNewerAddsNothing)
{
    DeviceDamage later;
    later.Incorrect = {500};  // a record damaged since: other bytes, the same newest records
    store_->add("A", "a.dat", DeviceFile(1200), kAddedAt);
    const auto outcome = store_->add("A", "b.dat", DeviceFile(1200, later), kAddedAt);
    // Which of the two comes first is fixed by their content alone; the other brings nothing.
    const auto site = store_->site("A");
    const auto readouts = store_->readouts(site->Id);
    ASSERT_EQ(readouts.size(), 2u);
    EXPECT_EQ(readouts[0].Joined, JoinKind::First);
    EXPECT_EQ(readouts[1].Joined, JoinKind::NothingNew);
    EXPECT_EQ(readouts[1].NewRecords, 0);
    EXPECT_EQ(site->Records, static_cast<std::int64_t>(kRingRecords));
    EXPECT_EQ(outcome.Outcome == AddOutcome::Kind::NothingNew, readouts[1].FileName == "b.dat");
}

TEST_P(Store, AGapSaysBetweenWhichRecordsEventsMayBeLost)
{
    store_->add("A", "a.dat", DeviceFile(1200), kAddedAt);
    const auto outcome = store_->add("A", "b.dat", DeviceFile(2500), kAddedAt);
    EXPECT_EQ(outcome.Outcome, AddOutcome::Kind::Gap);
    EXPECT_EQ(outcome.NewRecords, static_cast<std::int64_t>(kRingRecords));
    EXPECT_EQ(outcome.GapFrom, DeviceRecord(1199));
    EXPECT_EQ(outcome.GapTo, DeviceRecord(2500 - kRingRecords));

    const auto gaps = store_->gaps(store_->site("A")->Id);
    ASSERT_EQ(gaps.size(), 1u);
    EXPECT_EQ(gaps[0].AfterSeq, static_cast<std::int64_t>(kRingRecords));
    EXPECT_EQ(gaps[0].Readout, 2);
    EXPECT_EQ(gaps[0].From, DeviceRecord(1199));
    EXPECT_EQ(gaps[0].To, DeviceRecord(2500 - kRingRecords));
}

TEST_P(Store, AReadoutTakenBeforeTheStoredOnesSaysSo)
{
    store_->add("A", "b.dat", DeviceFile(1500), kAddedAt);
    const auto outcome = store_->add("A", "a.dat", DeviceFile(1200), kAddedAt);
    EXPECT_EQ(outcome.Outcome, AddOutcome::Kind::First);
    EXPECT_TRUE(outcome.BeforeLater);
}

TEST_P(Store, SiteAndFileNamesAreOnlyData)
{
    const std::vector<std::string> names = {"O'Brien", "a\"; DROP TABLE sites; --", "x); DELETE FROM records; --",
                                            "Объект №7 ☃", "tab\there"};
    for (const auto& name : names)
        store_->add(name, name + ".dat", DeviceFile(300), kAddedAt);
    std::vector<std::string> listed;
    for (const auto& site : store_->sites())
        listed.push_back(site.Name);
    auto sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(listed, sorted);
    for (const auto& name : names) {
        EXPECT_EQ(store_->site(name)->Records, 300);
        EXPECT_EQ(store_->readouts(store_->site(name)->Id).at(0).FileName, name + ".dat");
    }
    EXPECT_TRUE(store_->verify().empty());
}

TEST_P(Store, TheFiltersPickByDayAndByTheWindowsEntryRule)
{
    DeviceDamage damage;
    damage.Incorrect = {1100};
    store_->add("A", "a.dat", DeviceFile(1500, damage), kAddedAt);
    const auto all = historyOf(*store_, "A");
    // Records are a minute apart from 01.03.24: the second day holds records 1440 to 1499.
    history::HistoryFilter secondDay;
    secondDay.FromDay = 20240302;
    secondDay.ToDay = 20240302;
    const auto day = recordsOf(historyOf(*store_, "A", secondDay));
    ASSERT_EQ(day.size(), 60u);
    EXPECT_EQ(day.front(), DeviceRecord(1440));

    history::HistoryFilter entry;
    entry.Entry = 5;
    for (const auto& record : recordsOf(historyOf(*store_, "A", entry))) {
        EXPECT_EQ(record.EntryNumber, 5);
        EXPECT_LE(record.EventCode, kLastEntryEventCode);
    }
    std::size_t expected = 0;
    for (const auto& r : all)
        expected += r.Record.EntryNumber == 5 && r.Record.EventCode <= kLastEntryEventCode ? 1 : 0;
    EXPECT_EQ(historyOf(*store_, "A", entry).size(), expected);
}

// A site whose records are of every kind the window filters by: inputs, function
// blocks, relays, other events and incorrect records, over five days, some without a
// date or with a date that is no day of the calendar; two readouts with a gap between.
using ListingCase = std::pair<const char*, history::HistoryFilter>;
class StoreListings : public ::testing::TestWithParam<std::tuple<Engine, ListingCase>> {
protected:
    static ArchiveRecord mixedRecord(std::size_t k)
    {
        ArchiveRecord record;
        switch (k % 5) {
        case 0: record.EventCode = static_cast<std::uint8_t>(k % 5); record.EntryNumber = static_cast<std::uint8_t>(k % 255 + 1); break;
        case 1: record.EventCode = 2; record.EntryNumber = static_cast<std::uint8_t>(k % 12 + 1); break;
        case 2: record.EventCode = k % 2 == 0 ? kRelayOffCode : kRelayOnCode; record.EntryNumber = static_cast<std::uint8_t>(k % 8 + 1); break;
        case 3: record.EventCode = 30; record.EntryNumber = 7; break;
        default: record.EventCode = k % 3 == 0 ? kIncorrectEvent : 1; record.EntryNumber = 200; break;
        }
        record.Seconds = static_cast<std::uint8_t>(k % 60);
        record.Minutes = static_cast<std::uint8_t>(k / 60 % 60);
        record.Hours = static_cast<std::uint8_t>(k / 3600 % 24);
        record.Day = static_cast<std::uint8_t>(1 + k / 400);
        record.Month = 3;
        record.Year = 24;
        if (k % 97 == 0)
            record.Day = record.Month = record.Year = kNoValue;
        if (k % 89 == 0) {
            record.Day = 31;
            record.Month = 2;
        }
        return record;
    }
    static std::vector<std::uint8_t> readout(std::size_t first)
    {
        ArchiveBuilder builder;
        for (std::size_t slot = 0; slot < kRingRecords; ++slot)
            builder.slot(slot, mixedRecord(first + slot));
        return builder.writeOffset(0).bytes();
    }

    void SetUp() override
    {
        store_->add("A", "a.dat", readout(0), kAddedAt);
        store_->add("A", "b.dat", readout(1000), kAddedAt);
        siteId_ = store_->site("A")->Id;
    }
    std::vector<history::HistoryRecord> listed(const history::HistoryFilter& filter)
    {
        std::vector<history::HistoryRecord> records;
        store_->forEachRecord(siteId_, filter, [&](const history::HistoryRecord& r) { records.push_back(r); });
        return records;
    }

    const history::HistoryFilter& filter() const { return std::get<1>(GetParam()).second; }

    StoreUnderTest under_{std::get<0>(GetParam())};
    std::unique_ptr<HistoryStore> store_ = under_.open();
    std::int64_t siteId_ = 0;
};

bool sameRecords(const std::vector<history::HistoryRecord>& a, const std::vector<history::HistoryRecord>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.Seq == y.Seq && x.Readout == y.Readout && x.Slot == y.Slot && x.Record == y.Record;
    });
}

TEST_P(StoreListings, KindFilterPicksWhatTheEntryCellNames)
{
    const history::HistoryFilter filter = this->filter();
    history::HistoryFilter withoutKind = filter;
    withoutKind.Kind = EntryKind::None;
    std::vector<history::HistoryRecord> expected;
    for (const auto& r : listed(withoutKind)) {
        if (filter.Kind == EntryKind::None || EntryOf(r.Record).Kind == filter.Kind)
            expected.push_back(r);
    }
    EXPECT_TRUE(sameRecords(listed(filter), expected));
}

TEST_P(StoreListings, CountAndPagesGiveWhatTheListingGives)
{
    const history::HistoryFilter filter = this->filter();
    const auto all = listed(filter);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(store_->countRecords(siteId_, filter), static_cast<std::int64_t>(all.size()));
    for (const std::int64_t limit : {1, 7, 1000, 5000}) {
        std::vector<history::HistoryRecord> paged;
        std::optional<history::HistoryRecord> last;
        for (;;) {
            const auto page = store_->recordPage(siteId_, filter, last, limit);
            ASSERT_LE(static_cast<std::int64_t>(page.size()), limit);
            if (page.empty())
                break;
            paged.insert(paged.end(), page.begin(), page.end());
            last = page.back();
        }
        EXPECT_TRUE(sameRecords(paged, all)) << "pages of " << limit;
    }
}

TEST_P(StoreListings, DayCountsAddUpTheListingByDayAndKind)
{
    const history::HistoryFilter filter = this->filter();
    std::map<std::int64_t, history::DayCount> expected;
    for (const auto& r : listed(filter)) {
        const auto day = history::RecordDay(r.Record);
        if (!day)
            continue;
        history::DayCount& count = expected[*day];
        count.Day = *day;
        switch (EntryOf(r.Record).Kind) {
        case EntryKind::Input: ++count.Inputs; break;
        case EntryKind::FunctionBlock: ++count.FunctionBlocks; break;
        case EntryKind::Relay: ++count.Relays; break;
        case EntryKind::None: ++count.Others; break;
        }
    }
    std::vector<history::DayCount> days;
    for (const auto& [day, count] : expected)
        days.push_back(count);
    EXPECT_EQ(store_->dayCounts(siteId_, filter), days);
}

history::HistoryFilter listingFilter(std::optional<std::int64_t> from, std::optional<std::int64_t> to,
                                     std::optional<std::int32_t> entry, EntryKind kind)
{
    history::HistoryFilter filter;
    filter.FromDay = from;
    filter.ToDay = to;
    filter.Entry = entry;
    filter.Kind = kind;
    return filter;
}

INSTANTIATE_TEST_SUITE_P(
    Filters, StoreListings,
    ::testing::Combine(::testing::Values(Engine::Sqlite, Engine::Postgres), ::testing::Values(ListingCase{"none", listingFilter({}, {}, {}, EntryKind::None)},
                      ListingCase{"inputs", listingFilter({}, {}, {}, EntryKind::Input)},
                      ListingCase{"function_blocks", listingFilter({}, {}, {}, EntryKind::FunctionBlock)},
                      ListingCase{"relays", listingFilter({}, {}, {}, EntryKind::Relay)},
                      ListingCase{"days", listingFilter(20240302, 20240304, {}, EntryKind::None)},
                      ListingCase{"from_a_day", listingFilter(20240303, {}, {}, EntryKind::None)},
                      ListingCase{"entry", listingFilter({}, {}, 3, EntryKind::None)},
                      ListingCase{"function_block_entry", listingFilter({}, {}, 201, EntryKind::FunctionBlock)},
                      ListingCase{"relays_of_a_day", listingFilter(20240303, 20240303, {}, EntryKind::Relay)})),
    [](const auto& row) { return EngineName(std::get<0>(row.param)) + "_" + std::get<1>(row.param).first; });

TEST_P(Store, VerifyFindsTamperedBytesAndRecords)
{
    store_->add("A", "a.dat", DeviceFile(1200), kAddedAt);
    store_->add("A", "b.dat", DeviceFile(1400), kAddedAt);
    store_.reset();
    under_.execute(std::string("UPDATE readouts SET bytes = ")
                   + (GetParam() == Engine::Sqlite ? "zeroblob(7940)" : "decode(repeat('00', 7940), 'hex')")
                   + " WHERE id = (SELECT id FROM readouts ORDER BY place LIMIT 1);"
                     "DELETE FROM records WHERE idx = 3 AND readout_id = "
                     "(SELECT id FROM readouts ORDER BY place LIMIT 1 OFFSET 1);");
    const auto findings = under_.open(StoreAccess::Read)->verify();
    std::vector<history::VerifyFinding::Kind> kinds;
    for (const auto& f : findings)
        kinds.push_back(f.What);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), history::VerifyFinding::Kind::BytesDiffer), kinds.end());
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), history::VerifyFinding::Kind::RecordsDiffer), kinds.end());
}

INSTANTIATE_TEST_SUITE_P(Engines, Store, ::testing::ValuesIn(kEngines), kEngineName);

// The store on the server through the roles and connections a site's server offers.
class PostgresStore : public ::testing::Test {
protected:
    PostgresStore()
    {
        store_ = under_.open();
        store_->add("A", "a.dat", DeviceFile(1200), kAddedAt);
        store_->add("A", "b.dat", DeviceFile(2500), kAddedAt);
    }

    const PgServer& server() const { return SharedPgServer(); }
    const TestDatabase& database() const { return under_.database(); }
    // Lets `role` read the store, or read and write it.
    void grant(const std::string& role, bool write) const
    {
        database().execute("GRANT SELECT" + std::string(write ? ", INSERT, UPDATE, DELETE" : "")
                           + " ON ALL TABLES IN SCHEMA public TO " + role);
    }

    StoreUnderTest under_{Engine::Postgres};
    std::unique_ptr<HistoryStore> store_;
};

TEST_F(PostgresStore, ARoleAllowedOnlyToReadReadsEverythingAndAddsNothing)
{
    grant(server().Reader, false);
    const StoreLocation reader{StoreKind::PostgresUri, database().uri(server().Reader), false};
    EXPECT_EQ(history::OpenStore(reader, StoreAccess::Write).Failure, OpenFailure::ReadOnly);

    auto opened = history::OpenStore(reader, StoreAccess::Read);
    ASSERT_TRUE(opened.Store) << opened.Reason;
    HistoryStore& store = *opened.Store;
    EXPECT_EQ(historyOf(store, "A").size(), historyOf(*store_, "A").size());
    EXPECT_EQ(store.gaps(store.site("A")->Id).size(), 1u);
    EXPECT_TRUE(store.verify().empty());
    try {
        store.add("A", "c.dat", DeviceFile(2700), kAddedAt);
        ADD_FAILURE() << "a reader added a readout";
    } catch (const history::SqlError& error) {
        EXPECT_EQ(error.kind(), history::SqlError::Kind::ReadOnly) << error.what();
    }
    EXPECT_EQ(store_->site("A")->Readouts, 2);
}

// A role that may add rows but not move or rewrite them cannot merge: it is refused at
// the door instead of failing in the middle of an add.
TEST_F(PostgresStore, ARoleMustHoldEveryRightAWriterUses)
{
    const StoreLocation location{StoreKind::PostgresUri, database().tcpUri(server().PasswordUser), false};
    database().execute("GRANT SELECT, INSERT ON ALL TABLES IN SCHEMA public TO " + server().PasswordUser);
    EXPECT_EQ(history::OpenStore(location, StoreAccess::Write, server().Password).Failure, OpenFailure::ReadOnly);

    database().execute("GRANT UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + server().PasswordUser);
    auto writer = history::OpenStore(location, StoreAccess::Write, server().Password);
    ASSERT_TRUE(writer.Store) << writer.Reason;
    // Taken before the stored ones: the others move and the next one's records are rewritten.
    EXPECT_TRUE(writer.Store->add("A", "early.dat", DeviceFile(1100), kAddedAt).BeforeLater);
    EXPECT_TRUE(writer.Store->verify().empty());
}

// A process environment variable set for one test and put back after it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::optional<std::string>& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST_F(PostgresStore, APasswordComesFromWhereLibpqTakesItOrFromTheCallerAndNeverIntoAReason)
{
    grant(server().PasswordUser, false);
    const TempFolder folder;
    const std::string passFile = folder.file("pgpass");
    ScopedEnvironment noPassword("PGPASSWORD", std::nullopt);
    ScopedEnvironment passFileVariable("PGPASSFILE", passFile);
    const StoreLocation location{StoreKind::PostgresUri, database().tcpUri(server().PasswordUser), false};

    // None anywhere: the server asks for one.
    EXPECT_EQ(history::OpenStore(location, StoreAccess::Read).Failure, OpenFailure::NeedsPassword);
    // Given by the caller, as a dialog will.
    EXPECT_TRUE(history::OpenStore(location, StoreAccess::Read, server().Password).Store);

    // From the file PGPASSFILE names (libpq reads it only when only its owner may).
    {
        std::ofstream out(passFile);
        out << "127.0.0.1:" << server().Port << ":*:" << server().PasswordUser << ":" << server().Password << "\n";
    }
    std::filesystem::permissions(passFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_TRUE(history::OpenStore(location, StoreAccess::Read).Store);

    // A wrong password in the URI, in the user part or as a parameter, and a wrong one
    // given: the failure's words hold none of them.
    const std::string wrong = "Wr0ng-Secret%2Fx";
    const std::string uri = database().tcpUri(server().PasswordUser);
    const std::string userPart = "postgresql://" + server().PasswordUser + ":" + wrong + "@"
        + uri.substr(uri.find('@') + 1);
    for (const auto& [typed, given] : std::vector<std::pair<std::string, std::optional<std::string>>>{
             {userPart, std::nullopt}, {uri + "?password=" + wrong, std::nullopt}, {uri, wrong}}) {
        const auto opened = history::OpenStore({StoreKind::PostgresUri, typed, false}, StoreAccess::Read, given);
        EXPECT_EQ(opened.Failure, OpenFailure::CannotOpen) << opened.Reason;
        EXPECT_EQ(opened.Reason.find("Wr0ng"), std::string::npos) << opened.Reason;
        EXPECT_EQ(opened.Reason.find("Secret"), std::string::npos) << opened.Reason;
        EXPECT_EQ(history::StoreDisplayName({StoreKind::PostgresUri, typed, false}).find("Wr0ng"), std::string::npos);
    }
    // A URI that libpq cannot read, the password in it included.
    const auto broken = history::OpenStore(
        {StoreKind::PostgresUri, "postgresql://u:Wr0ng%zzSecret@127.0.0.1:" + server().Port + "/x", false},
        StoreAccess::Read);
    EXPECT_EQ(broken.Failure, OpenFailure::CannotOpen);
    EXPECT_EQ(broken.Reason.find("Wr0ng"), std::string::npos) << broken.Reason;
}

TEST_F(PostgresStore, TlsSettingsOfTheUriReachLibpq)
{
    grant(server().PasswordUser, false);
    const auto verified = history::OpenStore(
        {StoreKind::PostgresUri,
         database().tcpUri(server().PasswordUser, "sslmode=verify-full&sslrootcert=" + server().Certificate), false},
        StoreAccess::Read, server().Password);
    ASSERT_TRUE(verified.Store) << verified.Reason;
    EXPECT_EQ(history::QueryInteger(verified.Store->connection(),
                                    "SELECT CASE WHEN ssl THEN 1 ELSE 0 END FROM pg_stat_ssl WHERE pid = pg_backend_pid()",
                                    {}),
              1);
    EXPECT_EQ(historyOf(*verified.Store, "A").size(), historyOf(*store_, "A").size());

    // A certificate that the root given does not vouch for is refused.
    const TempFolder folder;
    const std::string otherRoot = folder.file("other.crt");
    WriteFile(otherRoot, std::vector<std::uint8_t>());
    const auto refused = history::OpenStore(
        {StoreKind::PostgresUri, database().tcpUri(server().PasswordUser, "sslmode=verify-full&sslrootcert=" + otherRoot),
         false},
        StoreAccess::Read, server().Password);
    EXPECT_EQ(refused.Failure, OpenFailure::CannotOpen);
    const auto plain = history::OpenStore(
        {StoreKind::PostgresUri, database().tcpUri(server().PasswordUser, "sslmode=disable"), false},
        StoreAccess::Read, server().Password);
    ASSERT_TRUE(plain.Store) << plain.Reason;
    EXPECT_EQ(history::QueryInteger(plain.Store->connection(),
                                    "SELECT CASE WHEN ssl THEN 1 ELSE 0 END FROM pg_stat_ssl WHERE pid = pg_backend_pid()",
                                    {}),
              0);
}

TEST_F(PostgresStore, AConnectionCutBeforeAnAddLosesNothingAndSaysSo)
{
    database().execute("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                       "AND pid <> pg_backend_pid()");
    try {
        store_->add("A", "c.dat", DeviceFile(2700), kAddedAt);
        ADD_FAILURE() << "added over a cut connection";
    } catch (const history::SqlError& error) {
        EXPECT_EQ(error.kind(), history::SqlError::Kind::ConnectionLost) << error.what();
    }
    const auto store = under_.open(StoreAccess::Read);
    EXPECT_EQ(store->site("A")->Readouts, 2);
    EXPECT_TRUE(store->verify().empty());
}

// Rows are read as they come: a reader that stops early, or runs another statement
// in the middle of a listing, leaves the connection usable and the listing whole.
TEST_P(Store, AListingInterruptedByOtherStatementsStaysWhole)
{
    store_->add("A", "a.dat", DeviceFile(3000), kAddedAt);
    const auto siteId = store_->site("A")->Id;
    std::vector<history::HistoryRecord> records;
    store_->forEachRecord(siteId, {}, [&](const history::HistoryRecord& record) {
        records.push_back(record);
        if (records.size() % 100 == 1) {
            EXPECT_EQ(store_->readouts(siteId).size(), 1u);  // another statement in the middle
        }
    });
    EXPECT_EQ(records.size(), kRingRecords);
    EXPECT_EQ(records.front().Seq, static_cast<std::int64_t>(kRingRecords));
    EXPECT_EQ(records.back().Seq, 1);
    {
        const auto rows = store_->connection().query("SELECT idx FROM records ORDER BY idx", {});
        ASSERT_TRUE(rows->next());  // and left after one row
    }
    EXPECT_EQ(history::QueryInteger(store_->connection(), "SELECT count(*) FROM records", {}),
              static_cast<std::int64_t>(kRingRecords));
}

struct DisplayCase {
    const char* name;
    const char* typed;
    const char* shown;
};

class StoreName : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(StoreName, ShowsAUriWithoutItsPasswords)
{
    const DisplayCase& c = GetParam();
    const StoreKind kind = std::string_view(c.typed).find("://") != std::string_view::npos ? StoreKind::PostgresUri
                                                                                          : StoreKind::SqliteFile;
    EXPECT_EQ(history::StoreDisplayName({kind, c.typed, false}), c.shown);
    // The same places, overwritten where the text stands (a command line's argument).
    std::string masked = std::string("--store=") + c.typed;
    const auto spans = history::PasswordSpans(masked);
    for (auto span = spans.rbegin(); span != spans.rend(); ++span)
        masked.replace(span->Start, span->Length, "***");
    EXPECT_EQ(masked, std::string("--store=") + c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Uris, StoreName,
    ::testing::Values(
        DisplayCase{"file", "/srv/h.sqlite", "/srv/h.sqlite"},
        DisplayCase{"no_password", "postgresql://u@db:5432/h?sslmode=require", "postgresql://u@db:5432/h?sslmode=require"},
        DisplayCase{"user_part", "postgresql://u:pw@db/h", "postgresql://u:***@db/h"},
        DisplayCase{"short_scheme", "postgres://u:pw@db", "postgres://u:***@db"},
        DisplayCase{"at_sign_in_password", "postgresql://u:p@ss@db/h", "postgresql://u:***@db/h"},
        DisplayCase{"parameter", "postgresql://u@db/h?sslmode=require&password=pw&port=5",
                    "postgresql://u@db/h?sslmode=require&password=***&port=5"},
        DisplayCase{"both", "postgresql://u:a@db/h?password=b", "postgresql://u:***@db/h?password=***"},
        DisplayCase{"empty_password", "postgresql://u:@db/h", "postgresql://u:***@db/h"},
        DisplayCase{"socket_host_parameter", "postgresql://u:pw@/h?host=/run/postgresql",
                    "postgresql://u:***@/h?host=/run/postgresql"},
        DisplayCase{"slash_in_password", "postgresql://u:Pa/ss1234@127.0.0.1:40787/db",
                    "postgresql://u:***@127.0.0.1:40787/db"},
        DisplayCase{"question_mark_in_password", "postgresql://u:Pa?ss@db/h?sslmode=require",
                    "postgresql://u:***@db/h?sslmode=require"},
        DisplayCase{"at_sign_in_a_parameter", "postgresql://u:pw@db/h?application_name=a@b",
                    "postgresql://u:***@db/h?application_name=a@b"},
        DisplayCase{"key_password_parameter", "postgresql://u@db/h?sslpassword=k&sslmode=require",
                    "postgresql://u@db/h?sslpassword=***&sslmode=require"}),
    CaseName);

// A libpq key=value string on the command line is no store, but its passwords are
// hidden as a URI's are.
TEST(StoreName, HidesThePasswordsOfAKeyValueString)
{
    for (const auto& [typed, shown] : std::vector<std::pair<std::string, std::string>>{
             {"host=db password=Secret dbname=h", "host=db password=*** dbname=h"},
             {"password = 'a b\\'c' host=db", "password = *** host=db"},
             {"--store=password=Secret", "--store=password=***"},
             {"sslpassword=k passfile=/p", "sslpassword=*** passfile=/p"},
             {"/srv/password.sqlite", "/srv/password.sqlite"}}) {
        std::string masked = typed;
        const auto spans = history::PasswordSpans(masked);
        for (auto span = spans.rbegin(); span != spans.rend(); ++span)
            masked.replace(span->Start, span->Length, "***");
        EXPECT_EQ(masked, shown) << typed;
    }
}

TEST(StoreName, HidesEveryFormOfThePasswordInAMessage)
{
    const auto secrets = history::UriPasswords({StoreKind::PostgresUri, "postgresql://u:p%40ss%zz@db/h", false});
    EXPECT_EQ(history::HideSecrets("token \"p%40ss%zz\"; user p@ss%zz", secrets), "token \"***\"; user ***");
    EXPECT_TRUE(history::UriPasswords({StoreKind::SqliteFile, "/srv/h.sqlite", false}).empty());
}

struct OpenCase {
    const char* name;
    std::vector<std::uint8_t> bytes;  // the file's content; empty: no file
    StoreAccess access;
    OpenFailure failure;
};

class StoreFile : public ::testing::TestWithParam<OpenCase> {};

TEST_P(StoreFile, IsRefusedWithItsReason)
{
    const OpenCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.file("store.sqlite");
    if (!c.bytes.empty())
        WriteFile(path, c.bytes);
    const auto opened = history::OpenStore(StoreLocation{StoreKind::SqliteFile, path, false}, c.access);
    EXPECT_EQ(opened.Failure, c.failure);
    EXPECT_FALSE(opened.Store);
}

std::vector<std::uint8_t> textBytes(std::string_view text) { return {text.begin(), text.end()}; }

INSTANTIATE_TEST_SUITE_P(
    Files, StoreFile,
    ::testing::Values(OpenCase{"missing_for_reading", {}, StoreAccess::Read, OpenFailure::Missing},
                      OpenCase{"text_file", textBytes("not a store at all\n"), StoreAccess::Read, OpenFailure::NotAStore},
                      OpenCase{"text_file_for_adding", textBytes(std::string(5000, 'x')), StoreAccess::Write,
                               OpenFailure::NotAStore},
                      OpenCase{"an_archive_file", DeviceFile(1200), StoreAccess::Write, OpenFailure::NotAStore}),
    CaseName);

class StoreSchema : public ::testing::TestWithParam<Engine> {
protected:
    StoreUnderTest under_{GetParam()};
};

TEST_P(StoreSchema, ANewerStoreIsRefusedAndLeftAsItIs)
{
    if (GetParam() == Engine::Sqlite)
        under_.execute("CREATE TABLE future (x); PRAGMA user_version = 99;");
    else
        under_.execute("CREATE TABLE future (x BIGINT); CREATE TABLE store_schema (version BIGINT NOT NULL);"
                       "INSERT INTO store_schema VALUES (99);");
    for (const auto access : {StoreAccess::Read, StoreAccess::Write})
        EXPECT_EQ(history::OpenStore(under_.location(), access).Failure, OpenFailure::Newer);
}

// A store made by the first version, with readouts added out of the order taken,
// is brought up to date by the first program that may write it, reading or adding,
// and gives the history it gave.
TEST_P(StoreSchema, AStoreOfTheFirstVersionIsBroughtUpToDateAndGivesTheSameHistory)
{
    const auto historyIn = [](HistoryStore& store) {
        std::vector<std::string> texts;
        for (const auto& r : historyOf(store, "A"))
            texts.push_back(std::to_string(r.Seq) + "/" + std::to_string(r.Readout) + FormatRecordDateTime(r.Record));
        return texts;
    };
    std::vector<std::string> before;
    {
        auto store = under_.open();
        for (const std::size_t count : {std::size_t{2600}, std::size_t{1200}, std::size_t{3000}, std::size_t{1400}})
            store->add("A", std::to_string(count) + ".dat", DeviceFile(count), kAddedAt);
        before = historyIn(*store);
        ASSERT_EQ(QueryInteger(store->connection(), "SELECT count(*) FROM readouts WHERE skipped > 0", {}), 0)
            << "every readout's records numbered from 1, as the first version numbered them";
    }
    // The first version's tables: each readout's number in the order taken and its
    // first seq kept in its row, its records numbered from 1, and the indexes of that
    // version.
    under_.execute(
        "CREATE TEMPORARY TABLE taken AS SELECT o.id, "
        "  (SELECT count(*) FROM readouts x WHERE x.site_id = o.site_id AND x.place <= o.place) AS number, "
        "  (SELECT coalesce(sum(x.new_records), 0) FROM readouts x WHERE x.site_id = o.site_id AND x.place < o.place) "
        "  AS seq FROM readouts o;"
        "ALTER TABLE readouts ADD COLUMN first_seq BIGINT NOT NULL DEFAULT 0;"
        "UPDATE readouts SET first_seq = (SELECT seq FROM taken WHERE taken.id = readouts.id), "
        "  place = (SELECT number FROM taken WHERE taken.id = readouts.id);"
        "DROP INDEX readouts_by_place;"
        "ALTER TABLE readouts DROP COLUMN skipped;"
        "ALTER TABLE readouts RENAME COLUMN place TO position;"
        "CREATE INDEX readouts_by_position ON readouts (site_id, position);"
        "DROP INDEX records_by_day_and_kind;"
        "CREATE INDEX records_by_day ON records (site_id, day);"
        + std::string(GetParam() == Engine::Sqlite ? "PRAGMA user_version = 1;" : "UPDATE store_schema SET version = 1;"));
    const auto reading = history::OpenStore(under_.location(), StoreAccess::Read);
    ASSERT_TRUE(reading.Store) << reading.Reason;
    EXPECT_EQ(reading.Store->connection().schemaVersion(), history::kSchemaVersion);
    auto store = under_.open(StoreAccess::Write);
    EXPECT_EQ(historyIn(*store), before);
    EXPECT_TRUE(store->verify().empty());
    store->add("A", "1300.dat", DeviceFile(1300), kAddedAt);
    EXPECT_TRUE(store->verify().empty());
    EXPECT_EQ(historyOf(*store, "A").size(), recordsOf(historyOf(*store, "A")).size());
}

TEST_P(StoreSchema, ADatabaseWithTablesOfItsOwnIsNotAStore)
{
    under_.execute("CREATE TABLE accounts (name TEXT);");
    EXPECT_EQ(history::OpenStore(under_.location(), StoreAccess::Write).Failure, OpenFailure::NotAStore);
}

TEST_P(StoreSchema, AnEmptyDatabaseIsNoStoreForReadingAndGetsTheSchemaForAdding)
{
    under_.execute(GetParam() == Engine::Sqlite ? "PRAGMA user_version = 0;" : "SELECT 1;");
    EXPECT_EQ(history::OpenStore(under_.location(), StoreAccess::Read).Failure, OpenFailure::Missing);
    EXPECT_TRUE(history::OpenStore(under_.location(), StoreAccess::Write).Store);
    const auto opened = history::OpenStore(under_.location(), StoreAccess::Read);
    ASSERT_TRUE(opened.Store);
    EXPECT_EQ(opened.Store->connection().schemaVersion(), history::kSchemaVersion);
}

// Processes that find an empty database at the same moment each make the schema; one
// of them does, the others wait for it and find it made.
TEST_P(StoreSchema, OpeningsAtOnceMakeTheSchemaOnce)
{
    under_.execute(GetParam() == Engine::Sqlite ? "PRAGMA user_version = 0;" : "SELECT 1;");
    constexpr int kOpenings = 6;
    std::vector<OpenFailure> failures(kOpenings, OpenFailure::CannotOpen);
    std::vector<std::string> reasons(kOpenings);
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < kOpenings; ++i) {
            threads.emplace_back([&, i] {
                auto opened = history::OpenStore(under_.location(), StoreAccess::Write);
                failures[static_cast<std::size_t>(i)] = opened.Failure;
                reasons[static_cast<std::size_t>(i)] = opened.Reason;
                if (opened.Store)
                    opened.Store->add("S" + std::to_string(i), "a.dat", DeviceFile(300), kAddedAt);
            });
        }
    }
    for (int i = 0; i < kOpenings; ++i)
        EXPECT_EQ(failures[static_cast<std::size_t>(i)], OpenFailure::None) << reasons[static_cast<std::size_t>(i)];
    const auto store = under_.open(StoreAccess::Read);
    EXPECT_EQ(store->sites().size(), static_cast<std::size_t>(kOpenings));
    EXPECT_TRUE(store->verify().empty());
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreSchema, ::testing::ValuesIn(kEngines), kEngineName);

// What a writer committed is in the file itself once it closes, even while a reader
// (the history window) keeps the store open; the last to close leaves the file alone.
TEST(SqliteStoreFile, IsWholeAloneOnceTheWriterClosesAndNothingStaysBesideIt)
{
    StoreUnderTest under(Engine::Sqlite);
    under.open()->add("A", "a.dat", DeviceFile(1200), kAddedAt);
    auto reader = under.open(StoreAccess::Read);
    ASSERT_EQ(reader->site("A")->Readouts, 1);
    under.open()->add("A", "b.dat", DeviceFile(1400), kAddedAt);

    const TempFolder copy;
    std::filesystem::copy_file(under.location().Target, copy.file("copy.sqlite"));
    auto copied = history::OpenStore({StoreKind::SqliteFile, copy.file("copy.sqlite"), false}, StoreAccess::Read);
    ASSERT_TRUE(copied.Store) << copied.Reason;
    EXPECT_EQ(copied.Store->site("A")->Readouts, 2) << "the file alone holds the readout added last";
    copied.Store.reset();

    reader.reset();
    EXPECT_FALSE(std::filesystem::exists(under.location().Target + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(under.location().Target + "-shm"));
}

TEST(SqliteStoreFile, ADamagedOrTruncatedStoreGivesAFailureNotACrash)
{
    StoreUnderTest under(Engine::Sqlite);
    {
        auto store = under.open();
        for (std::size_t count = 1200; count <= 3000; count += 150)
            store->add("A", std::to_string(count), DeviceFile(count), kAddedAt);
    }
    const auto original = ReadFileBytes(under.location().Target);
    ASSERT_GT(original.size(), 40'000u);
    for (const std::size_t cut : {std::size_t{100}, original.size() / 2}) {
        WriteFile(under.location().Target, std::vector<std::uint8_t>(original.begin(), original.begin() + static_cast<std::ptrdiff_t>(cut)));
        auto opened = history::OpenStore(under.location(), StoreAccess::Read);
        if (opened.Store) {
            try {
                const auto findings = opened.Store->verify();
                EXPECT_FALSE(findings.empty()) << "cut at " << cut;
            } catch (const history::SqlError& error) {
                EXPECT_EQ(error.kind(), history::SqlError::Kind::Damaged) << error.what();
            }
        } else {
            EXPECT_TRUE(opened.Failure == OpenFailure::NotAStore || opened.Failure == OpenFailure::Damaged)
                << "cut at " << cut;
        }
    }
    // Pages overwritten in the middle of the file.
    auto damaged = original;
    std::fill(damaged.begin() + 8192, damaged.begin() + 16384, std::uint8_t{0xA5});
    WriteFile(under.location().Target, damaged);
    auto opened = history::OpenStore(under.location(), StoreAccess::Read);
    ASSERT_TRUE(opened.Store);
    try {
        EXPECT_FALSE(opened.Store->verify().empty());
    } catch (const history::SqlError& error) {
        EXPECT_EQ(error.kind(), history::SqlError::Kind::Damaged) << error.what();
    }
}

}  // namespace
}  // namespace ortin::test
