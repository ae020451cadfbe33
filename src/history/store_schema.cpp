#include "store_schema.h"

// Std
#include <array>
#include <string_view>

namespace ortin::history {

namespace {

// Step n brings a store from version n - 1 to version n.
//
// sites:    one row per site, by its name as the user gives it.
// readouts: every readout whole (its bytes, SHA-256, name as given, size, when it was
//           added) and its place in the site's history: `position` in the order the
//           readouts were taken (1 first), `joined` how it joins the one before
//           ('first', 'continues', 'nothing_new', 'gap'), `new_records` how many
//           records it brings, `first_seq` how many records of the history come
//           before them. A file is stored once per site.
// records:  the records a readout brings, `idx` 1.. oldest first; a record's place in
//           the history (seq) is its readout's first_seq + idx. `slot` is its byte
//           offset in the readout's ring, `bytes` its eight bytes as read; `code`,
//           `entry` and `day` (YYYYMMDD of a real calendar date, else null) serve
//           the filters.
// (Step 4 changes what the readouts keep of their order; see there.)
//
// Step 2: indexes that hold every column some frequent reads need, so that they read
// the index alone: the counts of the filters (a site's records by day, code and entry;
// counting them in all or per day) and the readouts' places in the history (a site's
// readouts by how they join, with their places and counts: its gaps and its sums,
// without reading past each readout's bytes).
//
// Step 3: records_by_day goes: records_by_day_and_kind starts with the same columns
// and serves every read it served; every add no longer writes it.
//
// Step 4: a readout keeps a key of its place in the taken order, `place`, instead of
// its number and first seq, which readouts placed before it changed row by row: the
// keys stand far apart, a readout placed between two takes one between theirs, and a
// readout's number (1 first) and first seq (the records of those before it) are
// worked out from the order when read. The positions become places kept as far apart
// (2^20, the spacing the store keeps; any spacing would do). And a readout placed
// before another takes over the older of the records that one brought: those go, and
// the other's records keep their idx, `skipped` saying how many idx come before its
// first (a record's seq is its readout's first seq + idx - skipped).
constexpr std::array<std::string_view, kSchemaVersion> kSteps = {
    R"(
CREATE TABLE sites (
  id @ID@,
  name TEXT NOT NULL UNIQUE
);
CREATE TABLE readouts (
  id @ID@,
  site_id BIGINT NOT NULL REFERENCES sites (id),
  sha256 TEXT NOT NULL,
  file_name TEXT NOT NULL,
  file_bytes BIGINT NOT NULL,
  bytes @BYTES@ NOT NULL,
  added_at TEXT NOT NULL,
  position BIGINT NOT NULL,
  joined TEXT NOT NULL,
  new_records BIGINT NOT NULL,
  first_seq BIGINT NOT NULL,
  UNIQUE (site_id, sha256)
);
CREATE INDEX readouts_by_position ON readouts (site_id, position);
CREATE INDEX readouts_by_sha256 ON readouts (sha256);
CREATE TABLE records (
  readout_id BIGINT NOT NULL REFERENCES readouts (id),
  idx BIGINT NOT NULL,
  site_id BIGINT NOT NULL REFERENCES sites (id),
  slot BIGINT NOT NULL,
  bytes @BYTES@ NOT NULL,
  code BIGINT NOT NULL,
  entry BIGINT NOT NULL,
  day BIGINT,
  PRIMARY KEY (readout_id, idx)
)@CLUSTERED@;
CREATE INDEX records_by_day ON records (site_id, day);
)",
    R"(
CREATE INDEX records_by_day_and_kind ON records (site_id, day, code, entry);
CREATE INDEX readouts_by_join ON readouts (site_id, joined, position, first_seq, new_records);
)",
    R"(
DROP INDEX records_by_day;
)",
    R"(
DROP INDEX readouts_by_join;
DROP INDEX readouts_by_position;
ALTER TABLE readouts DROP COLUMN first_seq;
ALTER TABLE readouts RENAME COLUMN position TO place;
UPDATE readouts SET place = place * 1048576;
ALTER TABLE readouts ADD COLUMN skipped BIGINT NOT NULL DEFAULT 0;
CREATE INDEX readouts_by_place ON readouts (site_id, place, new_records, skipped, joined, id);
)",
};

}  // namespace

namespace {

SchemaState stateOfVersion(int version)
{
    if (version > kSchemaVersion)
        return SchemaState::Newer;
    if (version == kSchemaVersion)
        return SchemaState::Current;
    return version > 0 ? SchemaState::Older : SchemaState::None;
}

}  // namespace

SchemaState StateOfSchema(SqlConnection& connection)
{
    const SchemaState state = stateOfVersion(connection.schemaVersion());
    if (state != SchemaState::None || !connection.hasTables())
        return state;
    // Tables without a version: a database of its own, or a store whose schema another
    // program committed, tables and version at once, between the two looks. Asked
    // again, the version tells them apart.
    const SchemaState again = stateOfVersion(connection.schemaVersion());
    return again == SchemaState::None ? SchemaState::Foreign : again;
}

void UpgradeSchema(SqlConnection& connection)
{
    for (;;) {
        Transaction step(connection, Transaction::Kind::Write);
        connection.lockSchema();
        // Read inside the writer's transaction: another writer may have made a step
        // while this one waited for the store.
        const int version = connection.schemaVersion();
        if (version >= kSchemaVersion)
            return;
        connection.execute(SchemaSql(kSteps[static_cast<std::size_t>(version)], connection.schemaWords()));
        connection.setSchemaVersion(version + 1);
        step.commit();
    }
}

}  // namespace ortin::history
