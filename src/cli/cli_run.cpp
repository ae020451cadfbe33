#include "cli_run.h"

#include "cli_messages.h"
#include "output_formats.h"
#include "output_sink.h"

// lib
#include "archive_check.h"
#include "archive_file.h"
#include "report_text.h"
#include "ring_overlap.h"
#include "utf8_path.h"
#include "view_commands.h"
#include "view_routine.h"

// Std
#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <thread>

#ifdef _WIN32
// Windows: the case of file names
#include <windows.h>
#endif

namespace ortin::cli {

namespace fs = std::filesystem;

namespace {

constexpr unsigned kMaxWorkers = 8;
constexpr std::string_view kSinceSeparator = "  новые записи после ";
constexpr std::string_view kStandardInputStem = "stdin";

std::string extensionFor(const CliOptions& options)
{
    const bool json = options.Format == OutputFormat::Json;
    if (options.Mode == Selection::Check)
        return json ? ".check.json" : ".check.txt";
    switch (options.Format) {
    case OutputFormat::Csv:
        return ".csv";
    case OutputFormat::Json:
        return ".json";
    case OutputFormat::Text:
        break;
    }
    return ".txt";
}

int usage(std::ostream& err, const std::string& message)
{
    err << UsageLines(message, ShortHelpText());
    return kExitUsage;
}

bool isStandardInput(const std::string& typed) { return typed == kStandardStream; }

#ifdef _WIN32
// A file name as Windows compares names in a folder, where "Log.txt" and "log.txt" are
// one file: its UTF-16 form in upper case, as NTFS matches names.
std::wstring nameKey(const std::string& name)
{
    std::wstring wide = PathFromUtf8(name).wstring();
    if (!wide.empty())
        CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    return wide;
}
#else
const std::string& nameKey(const std::string& name) { return name; }
#endif

// The name in the caption: the full path, as the window's file dialog gives it, from
// the folder the run started in; standard input keeps its "-".
std::string documentName(const std::string& typed, const fs::path& folder)
{
    return isStandardInput(typed) ? typed : FullPathFor(typed, folder);
}

// Reads `in` to its end, handing over every piece; false on a read error.
bool readStream(std::istream& in, const std::function<void(std::span<const std::uint8_t>)>& piece)
{
    std::array<char, 65536> buffer;
    while (in) {
        in.read(buffer.data(), buffer.size());
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got > 0)
            piece(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(buffer.data()), got));
    }
    return !in.bad();
}

// Standard input, read once before the work starts: as an archive to load, or whole
// for --check.
struct StandardInput {
    LoadResult Loaded;
    std::optional<ArchiveCheck> Check;
};

StandardInput readStandardInput(std::istream& in, bool check)
{
    StandardInput input;
    ArchiveCheckBuilder builder;
    FileHead head;
    const bool ok = readStream(in, [&](std::span<const std::uint8_t> piece) {
        if (check)
            builder.add(piece);
        head.add(piece);
    });
    if (!ok) {
        input.Loaded.Outcome = LoadOutcome::CannotOpen;
        input.Loaded.Failure = FileFailure::ReadError;
        return input;
    }
    input.Loaded = LoadArchiveBytes(head.bytes());
    input.Loaded.FileBytes = head.total();
    if (check)
        input.Check = builder.finish();
    return input;
}

enum class InputOutcome { Documented, Failed, NothingFound, Damaged };

struct FileResult {
    std::optional<std::string> Bytes;  // the document, encoded; none when the input failed
    InputOutcome Outcome = InputOutcome::Failed;
    std::string Messages;              // lines for the error stream, in order
};

// What every input shares: the options, the previous readout of --since, standard input.
struct RunContext {
    const CliOptions& Options;
    const fs::path& Folder;  // the current folder, looked up once
    const std::optional<LoadResult>& Previous;
    const std::optional<StandardInput>& Stdin;
};

std::string formatDocument(const ReportDocument& document, const std::string& name, const CliOptions& options)
{
    switch (options.Format) {
    case OutputFormat::Csv:
        return CsvRows(document, name);
    case OutputFormat::Json:
        return JsonDocument(document, name);
    case OutputFormat::Text:
        break;
    }
    return TextReport(document);
}

FileResult checkOne(const RunContext& context, const std::string& typed, const std::string& name)
{
    FileResult result;
    std::optional<ArchiveCheck> check;
    if (isStandardInput(typed)) {
        check = context.Stdin->Check;
        if (!check) {
            result.Messages = FileFailureLine(typed, ViewMessage::CannotOpen, context.Stdin->Loaded.Failure);
            return result;
        }
    } else {
        CheckedFile checked = CheckArchiveFile(typed);
        if (!checked.Check) {
            result.Messages = FileFailureLine(typed, ViewMessage::CannotOpen, checked.Failure);
            return result;
        }
        check = std::move(checked.Check);
    }
    result.Bytes = context.Options.Format == OutputFormat::Json ? CheckJson(name, *check)
                                                                 : CheckSummaryText(name, *check);
    result.Outcome = check->damaged() ? InputOutcome::Damaged : InputOutcome::Documented;
    return result;
}

// The document the options ask for, from the archive read once; none with the
// view's message when the view ended with one.
struct Documented {
    std::optional<ReportDocument> Document;
    ViewMessage Failure = ViewMessage::None;
};

Documented wholeArchive(const std::string& name, const LoadResult& loaded)
{
    ViewState state;
    state.ArchiveFileName = name;
    WholeArchiveReport report = ComposeWholeArchiveReport(state, LoadedViewStep(loaded));
    if (!report.complete())
        return {std::nullopt, report.Failure};
    return {std::move(report.Document), ViewMessage::None};
}

Documented oneView(const CliOptions& options, const std::string& name, const LoadResult& loaded)
{
    ViewState state;
    state.ArchiveFileName = name;
    switch (options.Mode) {
    case Selection::Block:
        SetBlockView(state, options.Block);
        break;
    case Selection::Entry:
        SetEntrySelection(state, options.Entry);
        break;
    case Selection::Date:
        SetDateSearch(state, options.Date);
        break;
    default:
        return wholeArchive(name, loaded);
    }
    const ViewOutcome view = LoadedViewStep(loaded)(state);
    if (!view.reachedTable())
        return {std::nullopt, view.Message};
    return {DocumentOfView(view), ViewMessage::None};
}

// The records written since the previous readout: the newest rows of the whole
// archive, as many as the overlap of the two rings leaves new (see ring_overlap.h).
// Rings that do not overlap, or a previous archive that is empty, give the whole
// archive.
Documented sinceReadout(const RunContext& context, const std::string& typed, const std::string& name,
                        const LoadResult& loaded, std::string& messages)
{
    Documented whole = wholeArchive(name, loaded);
    const LoadResult& previous = *context.Previous;
    if (!whole.Document || previous.Outcome != LoadOutcome::Loaded)
        return whole;
    const auto overlap = FindOverlap(previous.Image, loaded.Image);
    const std::string& previousTyped = context.Options.PreviousArchive;
    if (!overlap) {
        messages += NoOverlapLine(typed, previousTyped);
        return whole;
    }
    whole.Document->Caption = PlainCaption(name) + std::string(kSinceSeparator) + documentName(previousTyped, context.Folder);
    whole.Document->Rows.resize(overlap->NewRecords);
    if (whole.Document->Rows.empty())
        messages += NothingNewLine(typed, previousTyped);
    return whole;
}

FileResult documentOne(const RunContext& context, const std::string& typed, const std::string& name)
{
    FileResult result;
    const CliOptions& options = context.Options;
    LoadResult fromFile;
    if (!isStandardInput(typed))
        fromFile = LoadArchiveFile(typed, OpenMode::ReadOnly);
    const LoadResult& loaded = isStandardInput(typed) ? context.Stdin->Loaded : fromFile;
    if (loaded.Outcome == LoadOutcome::CannotOpen || loaded.Outcome == LoadOutcome::NoFileName) {
        result.Messages = FileFailureLine(typed, MessageFor(loaded.Outcome), loaded.Failure);
        return result;
    }
    if (loaded.FileBytes < kFileBytes)
        result.Messages += ShortFileLine(typed, loaded.FileBytes);

    Documented documented;
    if (options.Mode == Selection::Since)
        documented = sinceReadout(context, typed, name, loaded, result.Messages);
    else if (options.Mode == Selection::WholeArchive)
        documented = wholeArchive(name, loaded);
    else
        documented = oneView(options, name, loaded);
    if (!documented.Document) {
        result.Messages += FileFailureLine(typed, documented.Failure);
        const bool nothingFound =
            documented.Failure == ViewMessage::NoEvents || documented.Failure == ViewMessage::DateNotFound;
        result.Outcome = nothingFound ? InputOutcome::NothingFound : InputOutcome::Failed;
        return result;
    }
    result.Bytes = formatDocument(*documented.Document, name, options);
    result.Outcome = InputOutcome::Documented;
    return result;
}

// The whole work on one input, short of writing it: its document or summary,
// encoded, and what to say about it. Safe to run for several inputs at once.
FileResult processOne(const RunContext& context, std::size_t index, const OutputSink& sink,
                      const ArchiveIdentities& inputs)
{
    const CliOptions& options = context.Options;
    const std::string& typed = options.Archives[index];
    if (sink.isFolder() && inputs.contains(sink.target(index))) {
        FileResult refused;
        refused.Messages = OutputIsArchiveLine(typed, sink.targetName(index));
        return refused;
    }
    try {
        const std::string name = documentName(typed, context.Folder);
        FileResult result =
            options.Mode == Selection::Check ? checkOne(context, typed, name) : documentOne(context, typed, name);
        if (result.Bytes && options.Encoding == OutputEncoding::Cp1251) {
            EncodedText encoded = ToCp1251(*result.Bytes);
            if (encoded.Replaced > 0)
                result.Messages += ReplacedCharactersLine(typed, encoded.Replaced);
            result.Bytes = std::move(encoded.Bytes);
            if (kCrLfInCp1251Text && (options.Mode == Selection::Check || options.Format == OutputFormat::Text))
                result.Bytes = WithCrLf(*result.Bytes);
        }
        return result;
    } catch (const std::exception&) {
        // Out of memory, or no cp1251 converter on this system: this input fails alone.
        FileResult failed;
        failed.Messages = CannotProcessLine(typed);
        return failed;
    }
}

// The results of the inputs, handed from the workers to the writer in input order.
// The workers run at most kAhead inputs ahead of the writer, so the memory held stays
// bounded however many inputs there are. The writer takes the results in batches, so
// that it is woken once per kBatch inputs rather than once per input.
class InOrderResults {
public:
    explicit InOrderResults(std::size_t count) : count_(count) {}

    // The next input to work on; `count` when there is none left or the run stopped.
    // Waits while the workers are too far ahead of the writer.
    std::size_t take()
    {
        std::unique_lock lock(mutex_);
        if (stopped_ || nextToTake_ >= count_)
            return count_;
        const std::size_t index = nextToTake_++;
        changed_.wait(lock, [&] { return stopped_ || index < written_ + kAhead; });
        return stopped_ ? count_ : index;
    }
    void put(std::size_t index, FileResult result)
    {
        const std::lock_guard lock(mutex_);
        done_.emplace(index, std::move(result));
        while (done_.contains(ready_))
            ++ready_;
        // Only the writer waits for results, until a batch is ready.
        if (batchReady())
            changed_.notify_all();
    }
    // The results after those the writer has, in input order, once a batch of them is
    // ready (or all that are left); empty when none are left.
    std::vector<FileResult> nextBatch()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return batchReady() || written_ == count_; });
        std::vector<FileResult> batch;
        batch.reserve(ready_ - written_);
        for (std::size_t index = written_; index < ready_; ++index)
            batch.push_back(std::move(done_.extract(index).mapped()));
        const std::size_t before = written_;
        written_ = ready_;
        // A worker waits only when it took an input kAhead or more past the writer.
        if (nextToTake_ >= before + kAhead - 1)
            changed_.notify_all();
        return batch;
    }
    // No more inputs are taken; the workers end after the one they are on.
    void stop()
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }

private:
    static constexpr std::size_t kAhead = 128;  // results held at most
    static constexpr std::size_t kBatch = 16;   // results handed to the writer at once
    static_assert(kBatch < kAhead);

    bool batchReady() const { return ready_ - written_ >= kBatch || (ready_ == count_ && written_ < count_); }

    const std::size_t count_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::size_t, FileResult> done_;
    std::size_t nextToTake_ = 0;
    std::size_t ready_ = 0;  // the first input whose result is not ready, from written_ on
    std::size_t written_ = 0;
    bool stopped_ = false;
};

int run(const CliOptions& options, std::istream& in, std::ostream& out, std::ostream& err)
{
    // Where to write, decided and checked before anything is read.
    const OutputSink::Kind kind = OutputSink::KindFor(options.Output);
    const fs::path outputPath = kind == OutputSink::Kind::Stream ? fs::path() : PathFromUtf8(*options.Output);
    // Which files the archives are, the previous one of --since too, to keep an output off
    // them: only an output to files needs it.
    std::vector<std::string> readFiles;
    if (kind != OutputSink::Kind::Stream) {
        readFiles = options.Archives;
        if (options.Mode == Selection::Since && !isStandardInput(options.PreviousArchive))
            readFiles.push_back(options.PreviousArchive);
    }
    const ArchiveIdentities inputs(readFiles);
    if (kind == OutputSink::Kind::File && inputs.contains(outputPath))
        return usage(err, "-o указывает на один из файлов архивов, а они не перезаписываются");

    std::vector<std::string> names;
    if (kind == OutputSink::Kind::Folder) {
        names = OutputFileNames(options.Archives, options);
        std::error_code error;
        fs::create_directories(outputPath, error);
        if (!fs::is_directory(outputPath, error)) {
            err << FolderFailedLine(Utf8OfPath(outputPath));
            return kExitWriteFailed;
        }
    }
    OutputSink sink(out, kind, outputPath, names);

    const bool stdinUsed = std::find(options.Archives.begin(), options.Archives.end(), kStandardStream)
            != options.Archives.end()
        || (options.Mode == Selection::Since && isStandardInput(options.PreviousArchive));
    std::optional<StandardInput> stdinInput;
    if (stdinUsed)
        stdinInput = readStandardInput(in, options.Mode == Selection::Check);

    std::optional<LoadResult> previous;
    if (options.Mode == Selection::Since) {
        previous = isStandardInput(options.PreviousArchive) ? stdinInput->Loaded
                                                             : LoadArchiveFile(options.PreviousArchive, OpenMode::ReadOnly);
        if (previous->Outcome == LoadOutcome::NoFileName || previous->Outcome == LoadOutcome::CannotOpen) {
            err << FileFailureLine(options.PreviousArchive, MessageFor(previous->Outcome), previous->Failure);
            return kExitFileFailed;
        }
    }
    std::error_code noFolder;
    const fs::path folder = fs::current_path(noFolder);
    const RunContext context{options, folder, previous, stdinInput};

    // csv documents that follow one another in one output share one header.
    const bool csv = options.Format == OutputFormat::Csv && options.Mode != Selection::Check;
    bool headerWritten = false;

    // The inputs are worked on by the workers, several at once, while this thread writes
    // their outputs and messages in the order of the inputs as soon as each is ready.
    bool anyFailed = false;
    bool anyNothingFound = false;
    bool anyDamaged = false;
    const std::size_t count = options.Archives.size();
    InOrderResults results(count);
    const auto work = [&] {
        for (std::size_t i = results.take(); i < count; i = results.take())
            results.put(i, processOne(context, i, sink, inputs));
    };
    std::vector<std::jthread> workers;
    try {
        for (unsigned w = 0, wanted = WorkersFor(count); w < wanted; ++w)
            workers.emplace_back(work);
    } catch (const std::exception&) {
        // No more threads to be had: the ones there are do the work.
    }
    if (workers.empty())
        workers.emplace_back(work);
    for (std::size_t i = 0; i < count;) {
        for (FileResult& result : results.nextBatch()) {
            const std::size_t index = i++;
            err << result.Messages;
            anyFailed = anyFailed || result.Outcome == InputOutcome::Failed;
            anyNothingFound = anyNothingFound || result.Outcome == InputOutcome::NothingFound;
            anyDamaged = anyDamaged || result.Outcome == InputOutcome::Damaged;
            if (!result.Bytes)
                continue;
            if (csv && (sink.isFolder() || !headerWritten)) {
                result.Bytes->insert(0, CsvHeader(options.Bom));
                headerWritten = true;
            }
            if (!sink.write(index, *result.Bytes)) {
                err << WriteFailedLine(sink.targetName(index));
                results.stop();
                return kExitWriteFailed;
            }
        }
    }
    if (anyFailed)
        return kExitFileFailed;
    if (anyNothingFound)
        return kExitNothingFound;
    return anyDamaged ? kExitDamage : kExitOk;
}

}  // namespace

unsigned WorkersFor(std::size_t inputs)
{
    const unsigned processors = std::max(1U, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>(std::min(processors, kMaxWorkers), inputs));
}

std::vector<std::string> OutputFileNames(const std::vector<std::string>& archives, const CliOptions& options)
{
    const std::string extension = extensionFor(options);
    std::vector<std::string> names;
#ifdef _WIN32
    std::set<std::wstring> taken;
#else
    std::set<std::string> taken;
#endif
    for (const auto& archive : archives) {
        std::string stem = isStandardInput(archive) ? std::string(kStandardInputStem)
                                                    : Utf8OfPath(PathFromUtf8(archive).stem());
        if (stem.empty())
            stem = "archive";
        std::string name = stem + extension;
        for (int n = 2; taken.contains(nameKey(name)); ++n)
            name = stem + "-" + std::to_string(n) + extension;
        taken.insert(nameKey(name));
        names.push_back(name);
    }
    return names;
}

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    const ParsedCommandLine parsed = ParseCommandLine(args);
    switch (parsed.Outcome) {
    case ParsedCommandLine::Kind::Help:
        out << HelpText();
        out.flush();
        return kExitOk;
    case ParsedCommandLine::Kind::Version:
        out << VersionText() << '\n';
        return kExitOk;
    case ParsedCommandLine::Kind::UsageError:
        return usage(err, parsed.Error);
    case ParsedCommandLine::Kind::Run:
        break;
    }
    return run(parsed.Options, in, out, err);
}

}  // namespace ortin::cli
