/*
 * Formats a site's history and the lists of sites and readouts as text, csv or json.
 * WriteHistoryReport loads the readout names and gaps, counts the records to expect, then feeds
 * each record from the store to a HistoryReportWriter. The writer puts due gaps before the record,
 * collects output in the one buffer its format uses, and passes it to the caller's function
 * whenever enough has gathered. Records must arrive newest first, and finish() must come once,
 * after the last of them, because it writes the remaining gaps and closes the json. The list
 * functions are separate and return one whole string each.
 */
#include "history_outputs.h"

#include "history_messages.h"

// lib
#include "json_writer.h"
#include "output_formats.h"
#include "record_texts.h"
#include "report_text.h"
#include "shown_path.h"
#include "table_texts.h"

// Std
#include <array>
#include <charconv>
#include <limits>
#include <memory>

namespace ortin::history {

namespace {

using history::HistoryGap;
using history::HistoryRecord;
using history::JoinKind;

constexpr std::string_view kCrLf = "\r\n";
// A threshold, not a limit: it is tested after whole records or gaps, so a piece may be somewhat
// longer. With 65,500 bytes held, a 100-byte row makes one piece of 65,600.
constexpr std::size_t kPieceBytes = 1 << 16;
// Thirteen columns. A record's row and a gap's row are put together in different places below, and
// both must keep to this count and order.
constexpr std::string_view kReportCsvHeader =
    "site,seq,readout,archive,offset,code,event,entry,time,date,entry_number,entry_kind,datetime";
constexpr std::string_view kGapWord = "пропуск";
constexpr std::string_view kOpenEnd = "..";

void appendNumber(std::string& out, std::int64_t value)
{
    // The longest 64-bit value, the lowest negative one, takes 20 characters, so to_chars cannot
    // run out of room and its error code is not looked at.
    std::array<char, 24> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    out.append(digits.data(), result.ptr);
}

std::string windowDateTime(const std::optional<ArchiveRecord>& record)
{
    return record ? FormatRecordDateTime(*record) : std::string("?");
}

// `none` stands in both for a missing record and for one whose date-time cannot be written. The
// caller chooses it: ".." in a gap's interval, nothing in the list of sites.
void appendIso(std::string& out, const std::optional<ArchiveRecord>& record, std::string_view none)
{
    if (!record || !AppendIsoDateTime(out, *record))
        out += none;
}

// A gap's end or a site's first or last record: its ISO date-time, or null.
void writeJsonIso(JsonWriter& json, const std::optional<ArchiveRecord>& record)
{
    if (record)
        json.plainStringOrNull(kRecordCellsRoom, [&](std::span<char> room) { return WriteIsoDateTime(room, *record); });
    else
        json.null();
}

std::string csvField(std::string_view text) { return CsvField(ValidUtf8(text)); }


// Empty when there is no record and also when the record gives no day, so GapInRange treats both
// as an open end.
std::optional<std::int64_t> dayOf(const std::optional<ArchiveRecord>& record)
{
    return record ? history::RecordDay(*record) : std::nullopt;
}

}  // namespace

// The dates come from FromText and ToText, not from the filter's days, so whoever fills the
// options must keep the two in step.
std::string HistoryCaption(const std::string& site, const HistoryReportOptions& options)
{
    std::string caption = "История объекта " + ShownPath(site);
    if (!options.FromText.empty())
        caption += "  с " + options.FromText;
    if (!options.ToText.empty())
        caption += "  по " + options.ToText;
    if (options.Filter.Entry)
        caption += " вход № " + std::to_string(*options.Filter.Entry);
    if (options.Filter.Kind != EntryKind::None)
        caption += "  только " + std::string(EntryKindText(options.Filter.Kind));
    return caption;
}

std::string GapText(const std::optional<ArchiveRecord>& from, const std::optional<ArchiveRecord>& to)
{
    return "кольцо архива прошло круг между считываниями: события между " + windowDateTime(from) + " и "
        + windowDateTime(to) + " могли быть потеряны";
}

// An overlap test that needs both ends of the gap known to rule it out on both sides. For a range
// of days 10 to 20, a gap from 5 to 9 is hidden, while 18 to 25 and 9 to 21 are shown. A gap from
// 15 with an unknown end is shown, as is one with neither end known.
bool GapInRange(const HistoryGap& gap, const history::HistoryFilter& filter)
{
    if (!filter.byDate())
        return true;
    const auto from = dayOf(gap.From);
    const auto to = dayOf(gap.To);
    if (filter.ToDay && from && *from > *filter.ToDay)
        return false;
    if (filter.FromDay && to && *to < *filter.FromDay)
        return false;
    return true;
}

// siteField_ is made from the member site_, because the parameter has already been moved from;
// this relies on site_ being declared before siteField_. Nothing goes to `out` yet: the head waits
// in the buffer.
HistoryReportWriter::HistoryReportWriter(OutputFormat format, std::string site, std::string caption,
                                         std::map<std::int64_t, std::string> archives, std::vector<HistoryGap> gaps,
                                         OutputPiece out)
    : format_(format), site_(std::move(site)), siteField_(csvField(site_)), archives_(std::move(archives)),
      gaps_(std::move(gaps)), out_(std::move(out))
{
    switch (format_) {
    case OutputFormat::Text:
        // text_ is filled for this format alone, and flushIfFull and flush use its presence to
        // tell which buffer to take.
        text_.emplace(caption, TableHeaderCells());
        break;
    case OutputFormat::Csv:
        buffer_ += kReportCsvHeader;
        buffer_ += kCrLf;
        break;
    case OutputFormat::Json:
        // The object and the "records" array stay open across all later calls; finish() closes
        // them.
        json_.beginObject();
        json_.key("site");
        json_.string(site_);
        json_.key("caption");
        json_.string(caption);
        json_.key("records");
        json_.beginArray();
        break;
    }
}

// The reference stays good until the next call with a different readout, which overwrites the kept
// field.
const std::string& HistoryReportWriter::archiveField(std::int64_t readout)
{
    // A readout's records come together: its field is made once for all of them.
    if (readout != fieldReadout_) {
        fieldReadout_ = readout;
        archiveField_ = csvField(archive(readout));
    }
    return archiveField_;
}

const std::string& HistoryReportWriter::archive(std::int64_t readout)
{
    // Static because a reference is returned: a readout missing from the map gives an empty name
    // that outlives the call.
    static const std::string none;
    const auto found = archives_.find(readout);
    return found != archives_.end() ? found->second : none;
}

void HistoryReportWriter::writeGap(const HistoryGap& gap)
{
    switch (format_) {
    case OutputFormat::Text:
        text_->line("-- " + GapText(gap.From, gap.To) + " --");
        break;
    case OutputFormat::Csv:
        buffer_ += siteField_;
        // The runs of commas keep the gap's row at thirteen columns: seq is empty here, offset and
        // code are empty before the gap word in the event column, and five more are empty before
        // datetime.
        buffer_ += ",,";
        appendNumber(buffer_, gap.Readout);
        buffer_ += ',';
        buffer_ += csvField(archive(gap.Readout));
        buffer_ += ",,,";
        buffer_ += kGapWord;
        buffer_ += ",,,,,,";
        // The datetime column holds an interval, FROM/TO, with ".." for an unknown end; a gap with
        // neither end known gives "../..".
        appendIso(buffer_, gap.From, kOpenEnd);
        buffer_ += '/';
        appendIso(buffer_, gap.To, kOpenEnd);
        buffer_ += kCrLf;
        break;
    case OutputFormat::Json:
        break;  // the gaps follow the records as a list of their own
    }
}

// AfterSeq is the record just older than the gap. For a gap after 40, record 41 does not bring it
// out but record 40 does, so it lands between them. If the filter drops 40 and the next record is
// 35, the gap still comes before 35. nextGap_ only moves forward, so gaps_ must be ordered newest
// first.
bool HistoryReportWriter::gapsDownTo(std::int64_t seq)
{
    while (nextGap_ < gaps_.size() && gaps_[nextGap_].AfterSeq >= seq)
        writeGap(gaps_[nextGap_++]);
    return flushIfFull();
}

bool HistoryReportWriter::record(const HistoryRecord& record)
{
    if (failed_)
        return false;
    // The result can be ignored: a failed write is kept in failed_, and flushIfFull() at the end
    // returns it without sending anything more.
    gapsDownTo(record.Seq);
    switch (format_) {
    case OutputFormat::Text:
        text_->record(record.Record);
        break;
    case OutputFormat::Csv:
        buffer_ += siteField_;
        buffer_ += ',';
        appendNumber(buffer_, record.Seq);
        buffer_ += ',';
        appendNumber(buffer_, record.Readout);
        buffer_ += ',';
        buffer_ += archiveField(record.Readout);
        buffer_ += ',';
        // Supplies the columns from offset to the end, so its fields must match the header's from
        // there on.
        AppendCsvRecordFields(buffer_, record.Slot, record.Record);
        buffer_ += kCrLf;
        break;
    case OutputFormat::Json:
        json_.beginObject();
        json_.key("seq");
        json_.number(record.Seq);
        json_.key("readout");
        json_.number(record.Readout);
        json_.key("archive");
        json_.string(archive(record.Readout));
        WriteJsonRecordFields(json_, record.Slot, record.Record);
        json_.endObject();
        break;
    }
    return flushIfFull();
}

// Called after a whole record or gap, which is why a piece does not break off in the middle of
// one.
bool HistoryReportWriter::flushIfFull()
{
    const std::size_t written = text_ ? text_->lines().size() : format_ == OutputFormat::Json ? json_.size() : buffer_.size();
    if (failed_ || written < kPieceBytes)
        return !failed_;
    return flush();
}

// Clears the buffer even after a failure, so output that could not be written does not pile up.
// finish() calls this whatever the size, so `out` may be handed an empty piece.
bool HistoryReportWriter::flush()
{
    failed_ = !out_(text_ ? text_->lines() : format_ == OutputFormat::Json ? json_.text() : std::string_view(buffer_));
    if (text_)
        text_->clear();
    // This also happens in the middle of the records array, so clear() has to drop the text alone
    // and leave the writer's nesting as it was.
    json_.clear();
    buffer_.clear();
    return !failed_;
}

bool HistoryReportWriter::finish()
{
    if (failed_)
        return false;
    // The lowest possible seq brings out every gap still waiting, those older than the last listed
    // record.
    gapsDownTo(std::numeric_limits<std::int64_t>::min());
    if (format_ == OutputFormat::Json) {
        json_.endArray();
        json_.key("gaps");
        json_.beginArray();
        // Goes through gaps_ from its start, not from nextGap_: for json, gapsDownTo has moved the
        // index along without writing anything.
        for (const auto& gap : gaps_) {
            json_.beginObject();
            json_.key("after_seq");
            json_.number(gap.AfterSeq);
            json_.key("readout");
            json_.number(gap.Readout);
            json_.key("from");
            writeJsonIso(json_, gap.From);
            json_.key("to");
            writeJsonIso(json_, gap.To);
            json_.endObject();
        }
        json_.endArray();
        json_.endObject();
        json_.lineEnd();
    }
    return flush();
}

bool WriteHistoryReport(history::HistoryStore& store, const history::SiteSummary& site,
                        const HistoryReportOptions& options, OutputPiece out)
{
    std::map<std::int64_t, std::string> archives;
    for (auto& readout : store.readouts(site.Id))
        archives.emplace(readout.Number, std::move(readout.FileName));
    std::vector<HistoryGap> gaps;
    for (auto& gap : store.gaps(site.Id)) {
        // Only the dates can hide a gap. A report narrowed to one entry or kind still shows the
        // gaps, since lost events might have been of that sort.
        if (GapInRange(gap, options.Filter))
            gaps.push_back(std::move(gap));
    }
    // The constructor only fills a buffer, so if the count check below throws, nothing has yet
    // been handed to `out`.
    HistoryReportWriter writer(options.Format, site.Name, HistoryCaption(site.Name, options),
                               std::move(archives), std::move(gaps), std::move(out));
    // What the report reads is checked as it goes, at little cost of its own: as many
    // records as the store counts for the filter (SQLite counts them in an index of
    // its own), and for the whole history every seq from that count down to 1, once; a
    // filtered one first counts each readout's rows against what it brought. A record
    // missing or read out of turn ends the report before its end is written.
    const HistoryFilter& filter = options.Filter;
    const bool whole = !filter.byDate() && !filter.Entry && filter.Kind == EntryKind::None;
    const std::string subject = "история объекта «" + ShownPath(site.Name) + "»: ";
    // Without a filter this is also the seq the newest record must have, because seqs run from 1
    // without holes.
    const std::int64_t expected = store.countRecords(site.Id, filter);
    // Records gone from both a filtered listing and its count show against what their
    // readouts brought.
    if (!whole) {
        if (auto damaged = DamagedStore(store.checkCounts(site)))
            throw *damaged;
    }
    std::int64_t read = 0;
    bool written = true;
    store.forEachRecord(site.Id, filter, [&](const HistoryRecord& record) {
        // With 120 records expected, the first must be 120 and the next 119. If 117 follows,
        // expected - read is 118, so the error says that 117 was read after 119. The test stands
        // before the write, so the wrong record is not put in the report.
        if (whole && record.Seq != expected - read)
            throw DamagedStore(subject + "после записи № " + std::to_string(expected - read + 1)
                               + " прочитана запись № " + std::to_string(record.Seq) + ", а записей "
                               + std::to_string(expected));
        ++read;
        // After a failed write the records are still read and counted, though no longer written,
        // so damage to the store is thrown rather than hidden behind a write error.
        written = written && writer.record(record);
    });
    // Catches a listing that stops early, which the seq test cannot see: if the last record read
    // is 6 of 120, 115 were read. For a filtered report this is the only check on the listing
    // itself.
    if (read != expected)
        throw DamagedStore(subject + "прочитано записей " + std::to_string(read) + " из " + std::to_string(expected));
    // The report's end is written only once the count has proved right. After an earlier write
    // failure finish() returns false and sends nothing.
    return writer.finish() && written;
}

std::string_view JoinText(JoinKind kind)
{
    switch (kind) {
    case JoinKind::First:
        return "первое";
    case JoinKind::Continues:
        return "продолжает предыдущее";
    case JoinKind::NothingNew:
        return "нового нет";
    case JoinKind::Gap:
        break;
    }
    return "после пропуска";
}

// No sites give an empty string, without a heading; a site with no first or last record shows "?"
// for that date.
std::string SitesText(const std::vector<history::SiteSummary>& sites)
{
    std::string text;
    for (const auto& site : sites) {
        text += ShownPath(site.Name);
        text += "\tсчитываний: " + std::to_string(site.Readouts);
        text += "\tзаписей: " + std::to_string(site.Records);
        text += "\tс " + windowDateTime(site.First) + " по " + windowDateTime(site.Last);
        text += "\tпропусков: " + std::to_string(site.Gaps);
        text += '\n';
    }
    return text;
}

std::string SitesCsv(const std::vector<history::SiteSummary>& sites)
{
    std::string csv = "site,readouts,records,first,last,gaps\r\n";
    for (const auto& site : sites) {
        csv += csvField(site.Name);
        csv += ',';
        appendNumber(csv, site.Readouts);
        csv += ',';
        appendNumber(csv, site.Records);
        csv += ',';
        // An unknown date leaves the cell empty, unlike the ".." of a gap, since each date has a
        // column of its own here.
        appendIso(csv, site.First, "");
        csv += ',';
        appendIso(csv, site.Last, "");
        csv += ',';
        appendNumber(csv, site.Gaps);
        csv += kCrLf;
    }
    return csv;
}

// With no sites the "sites" key is still there with an empty array, and an unknown date is null,
// so a reader finds the same keys either way.
std::string SitesJson(const std::vector<history::SiteSummary>& sites)
{
    JsonWriter json;
    json.beginObject();
    json.key("sites");
    json.beginArray();
    for (const auto& site : sites) {
        json.beginObject();
        json.key("site");
        json.string(site.Name);
        json.key("readouts");
        json.number(site.Readouts);
        json.key("records");
        json.number(site.Records);
        json.key("first");
        writeJsonIso(json, site.First);
        json.key("last");
        writeJsonIso(json, site.Last);
        json.key("gaps");
        json.number(site.Gaps);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    json.lineEnd();
    return json.take();
}

std::string ReadoutsText(const std::string& site, const std::vector<history::ReadoutSummary>& readouts)
{
    std::string text = "Считывания объекта " + ShownPath(site) + "\n";
    for (const auto& readout : readouts) {
        text += std::to_string(readout.Number);
        text += '\t' + ShownPath(readout.FileName);
        text += '\t' + readout.Sha256;
        text += '\t' + std::to_string(readout.FileBytes) + " байт";
        text += "\tдобавлено " + readout.AddedAt;
        text += '\t';
        // Appended on its own because JoinText gives a string_view, which cannot be joined to a
        // character with +.
        text += JoinText(readout.Joined);
        text += "\tновых записей: " + std::to_string(readout.NewRecords);
        text += '\n';
    }
    return text;
}

std::string ReadoutsCsv(const std::string& site, const std::vector<history::ReadoutSummary>& readouts)
{
    std::string csv = "site,readout,sha256,file_name,file_bytes,added_at,joined,new_records,first_seq\r\n";
    // The same for each row, so it is escaped once before the loop.
    const std::string siteField = csvField(site);
    for (const auto& readout : readouts) {
        csv += siteField;
        csv += ',';
        appendNumber(csv, readout.Number);
        // The hash goes in without csvField, as do AddedAt and the join word below, so none of
        // them may hold a comma, a quote or a line break.
        csv += ',' + readout.Sha256 + ',';
        csv += csvField(readout.FileName);
        csv += ',';
        appendNumber(csv, readout.FileBytes);
        csv += ',' + readout.AddedAt + ',';
        csv += history::JoinKindWord(readout.Joined);
        csv += ',';
        appendNumber(csv, readout.NewRecords);
        csv += ',';
        appendNumber(csv, readout.FirstSeq);
        csv += kCrLf;
    }
    return csv;
}

// The site is named once above the array, where the csv repeats it in each row; its name is not
// passed through ShownPath as in the text list.
std::string ReadoutsJson(const std::string& site, const std::vector<history::ReadoutSummary>& readouts)
{
    JsonWriter json;
    json.beginObject();
    json.key("site");
    json.string(site);
    json.key("readouts");
    json.beginArray();
    for (const auto& readout : readouts) {
        json.beginObject();
        json.key("readout");
        json.number(readout.Number);
        json.key("sha256");
        json.string(readout.Sha256);
        json.key("file_name");
        json.string(readout.FileName);
        json.key("file_bytes");
        json.number(readout.FileBytes);
        json.key("added_at");
        json.string(readout.AddedAt);
        json.key("joined");
        json.string(history::JoinKindWord(readout.Joined));
        json.key("new_records");
        json.number(readout.NewRecords);
        json.key("first_seq");
        json.number(readout.FirstSeq);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    json.lineEnd();
    return json.take();
}

}  // namespace ortin::history
