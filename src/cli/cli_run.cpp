#include "cli_run.h"

#include "cli_messages.h"
#include "file_arguments.h"
#include "output_formats.h"
#include "output_sink.h"

// lib
#include "archive_check.h"
#include "archive_file.h"
#include "full_path.h"
#include "in_order_results.h"
#include "report_text.h"
#include "ring_overlap.h"
#include "utf8_path.h"
#include "view_commands.h"
#include "view_routine.h"

// Std
#include <algorithm>
#include <array>
#include <exception>
#include <functional>
#include <optional>
#include <span>
#include <thread>

namespace ortin::cli {

namespace fs = std::filesystem;

namespace {

constexpr unsigned kMaxWorkers = 8;
constexpr std::string_view kSinceSeparator = "  новые записи после ";
constexpr std::string_view kStandardInputStem = "stdin";
// What is read of standard input as an archive: an archive's bytes and one more, to
// tell a longer input.
constexpr std::size_t kStandardInputBytes = kFileBytes + 1;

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

// An input's own name in an output folder: its name without the last extension.
std::string ownOutputName(const std::string& archive, const std::string& extension)
{
    std::string stem =
        isStandardInput(archive) ? std::string(kStandardInputStem) : Utf8OfPath(PathFromUtf8(archive).stem());
    if (stem.empty())
        stem = "archive";
    return stem + extension;
}

// ---- the inputs -------------------------------------------------------------------

// One input as the run names it.
struct Input {
    const std::string& Typed;  // as given: the messages name it so
    std::string Name;          // the full path, as the window's file dialog gives it; "-" for standard input
    std::string Shown;         // Name as the caption shows it (ShownPath)
};

Input inputOf(const std::string& typed, const std::string& folder)
{
    std::string name = isStandardInput(typed) ? typed : FullPath(typed, folder);
    std::string shown = ShownPath(name);
    return {typed, std::move(name), std::move(shown)};
}

// The archives of the run: those typed (wildcards expanded on Windows), then those of
// the list; the line to print when the list could not be read or names none.
struct Archives {
    std::vector<std::string> Paths;
    std::string ListFailure;
};

Archives archivesOf(const CliOptions& options, std::istream& in)
{
    Archives archives{ExpandWildcards(options.Archives), {}};
    if (!options.FilesFrom)
        return archives;
    FileList list = ReadFileList(*options.FilesFrom, in);
    if (list.Failure != FileFailure::None)
        archives.ListFailure = ListFailureLine(*options.FilesFrom, list.Failure);
    else if (list.Names.empty())
        archives.ListFailure = EmptyListLine(*options.FilesFrom);
    for (std::string& name : list.Names)
        archives.Paths.push_back(isStandardInput(name) ? "./-" : std::move(name));  // a file named "-"
    return archives;
}

// Standard input, read once before the work starts: as an archive to load (its first
// kStandardInputBytes), or whole for --check, which hashes every byte.
struct StandardInput {
    LoadResult Loaded;
    std::optional<ArchiveCheck> Check;
};

StandardInput readStandardInput(std::istream& in, bool check)
{
    StandardInput input;
    ArchiveCheckBuilder builder;
    FileHead head;
    std::array<char, 65536> buffer;
    std::uint64_t total = 0;
    while (in && (check || total < kStandardInputBytes)) {
        const std::size_t wanted = check ? buffer.size() : std::min<std::size_t>(buffer.size(), kStandardInputBytes - total);
        in.read(buffer.data(), static_cast<std::streamsize>(wanted));
        const auto got = static_cast<std::size_t>(in.gcount());
        const std::span<const std::uint8_t> piece(reinterpret_cast<const std::uint8_t*>(buffer.data()), got);
        if (check)
            builder.add(piece);
        head.add(piece);
        total += got;
    }
    if (in.bad()) {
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

// ---- one input ----------------------------------------------------------------------

enum class InputOutcome { Documented, Failed, NothingFound, Damaged };

struct FileResult {
    std::optional<std::string> Bytes;  // the document, encoded; none when the input failed
    InputOutcome Outcome = InputOutcome::Failed;
    std::string Messages;              // lines for the error stream, in order
    bool Refused = false;              // its output would be an archive: nothing is written for it
};

// What every input shares: the options, the previous readout of --since, standard input.
struct RunContext {
    const CliOptions& Options;
    const std::vector<std::string>& Archives;
    const std::string& Folder;  // the current folder, looked up once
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


FileResult checkOne(const RunContext& context, const Input& input)
{
    FileResult result;
    std::optional<ArchiveCheck> check;
    if (isStandardInput(input.Typed)) {
        check = context.Stdin->Check;
        if (!check) {
            result.Messages = FileFailureLine(input.Typed, ViewMessage::CannotOpen, context.Stdin->Loaded.Failure);
            return result;
        }
    } else {
        CheckedFile checked = CheckArchiveFile(input.Typed);
        if (!checked.Check) {
            result.Messages = FileFailureLine(input.Typed, ViewMessage::CannotOpen, checked.Failure);
            return result;
        }
        check = std::move(checked.Check);
    }
    if (check->FileBytes == 0) {
        result.Messages = EmptyInputLine(input.Typed);
        return result;
    }
    result.Bytes = context.Options.Format == OutputFormat::Json ? CheckJson(input.Name, *check)
                                                                 : CheckSummaryText(input.Shown, *check);
    result.Outcome = check->damaged() ? InputOutcome::Damaged : InputOutcome::Documented;
    return result;
}

// The records written since the previous readout: the newest rows of the whole
// archive, as many as the overlap of the two rings leaves new (see ring_overlap.h).
// Rings that do not overlap, or a previous archive that is empty, give the whole
// archive; so do two readouts given the wrong way round, which is told.
Documented sinceReadout(const RunContext& context, const Input& input, const LoadResult& loaded,
                        std::string& messages)
{
    Documented whole = wholeArchive(input.Shown, loaded);
    const LoadResult& previous = *context.Previous;
    if (!whole.Document || previous.Outcome != LoadOutcome::Loaded)
        return whole;
    const auto overlap = FindOverlap(previous.Image, loaded.Image);
    const std::string& previousTyped = context.Options.PreviousArchive;
    if (!overlap) {
        const auto reversed = FindOverlap(loaded.Image, previous.Image);
        const bool previousIsNewer = reversed && reversed->NewRecords > 0;
        messages += previousIsNewer ? PreviousIsNewerLine(input.Typed, previousTyped)
                                    : NoOverlapLine(input.Typed, previousTyped);
        return whole;
    }
    whole.Document->Caption =
        PlainCaption(input.Shown) + std::string(kSinceSeparator) + inputOf(previousTyped, context.Folder).Shown;
    whole.Document->Rows.resize(overlap->NewRecords);
    if (whole.Document->Rows.empty())
        messages += NothingNewLine(input.Typed, previousTyped);
    return whole;
}

FileResult documentOne(const RunContext& context, const Input& input)
{
    FileResult result;
    const CliOptions& options = context.Options;
    LoadResult fromFile;
    if (!isStandardInput(input.Typed))
        fromFile = LoadArchiveFile(input.Typed, OpenMode::ReadOnly);
    const LoadResult& loaded = isStandardInput(input.Typed) ? context.Stdin->Loaded : fromFile;
    if (loaded.Outcome == LoadOutcome::CannotOpen || loaded.Outcome == LoadOutcome::NoFileName) {
        result.Messages = FileFailureLine(input.Typed, MessageFor(loaded.Outcome), loaded.Failure);
        return result;
    }
    if (loaded.FileBytes == 0) {
        result.Messages = EmptyInputLine(input.Typed);
        return result;
    }
    if (loaded.FileBytes < kFileBytes)
        result.Messages += ShortFileLine(input.Typed, loaded.FileBytes);

    Documented documented;
    if (options.Mode == Selection::Since)
        documented = sinceReadout(context, input, loaded, result.Messages);
    else if (options.Mode == Selection::WholeArchive)
        documented = wholeArchive(input.Shown, loaded);
    else
        documented = oneView(options, input.Shown, loaded);
    if (!documented.Document) {
        result.Messages += FileFailureLine(input.Typed, documented.Failure);
        const bool nothingFound =
            documented.Failure == ViewMessage::NoEvents || documented.Failure == ViewMessage::DateNotFound;
        result.Outcome = nothingFound ? InputOutcome::NothingFound : InputOutcome::Failed;
        return result;
    }
    result.Bytes = formatDocument(*documented.Document, input.Name, options);
    result.Outcome = InputOutcome::Documented;
    return result;
}

// The whole work on one input, short of writing it: its document or summary,
// encoded, and what to say about it. Safe to run for several inputs at once.
FileResult processOne(const RunContext& context, std::size_t index, const OutputSink& sink,
                      const ArchiveIdentities& inputs)
{
    const CliOptions& options = context.Options;
    const std::string& typed = context.Archives[index];
    if (sink.isFolder() && inputs.contains(sink.target(index))) {
        FileResult refused;
        refused.Messages = OutputIsArchiveLine(typed, sink.targetName(index));
        refused.Refused = true;
        return refused;
    }
    try {
        const Input input = inputOf(typed, context.Folder);
        FileResult result = options.Mode == Selection::Check ? checkOne(context, input) : documentOne(context, input);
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

// ---- the run --------------------------------------------------------------------------

// The exit status from what happened to the inputs and the output.
class RunStatus {
public:
    void note(InputOutcome outcome)
    {
        failed_ = failed_ || outcome == InputOutcome::Failed;
        nothingFound_ = nothingFound_ || outcome == InputOutcome::NothingFound;
        damaged_ = damaged_ || outcome == InputOutcome::Damaged;
    }
    void noteWriteFailed() { writeFailed_ = true; }
    int exitStatus() const
    {
        if (writeFailed_)
            return kExitWriteFailed;
        if (failed_)
            return kExitFileFailed;
        if (nothingFound_)
            return kExitNothingFound;
        return damaged_ ? kExitDamage : kExitOk;
    }

private:
    bool failed_ = false;
    bool nothingFound_ = false;
    bool damaged_ = false;
    bool writeFailed_ = false;
};

// Tells a failed write of the output: a closed standard output is its reader having
// finished, which stops the run quietly; any other failure stops it with its line
// and status 5.
void noteWriteFailure(const OutputSink& sink, const std::string& target, WriteFailure failure, RunStatus& status,
                      std::ostream& err)
{
    if (sink.isStream() && failure == WriteFailure::ClosedPipe)
        return;
    err << WriteFailedLine(target, failure);
    status.noteWriteFailed();
}

// Every file the run reads, for keeping outputs off them: the archives, the previous
// readout of --since, the list of --files-from.
std::vector<std::string> filesRead(const CliOptions& options, const std::vector<std::string>& archives)
{
    std::vector<std::string> files = archives;
    if (options.Mode == Selection::Since)
        files.push_back(options.PreviousArchive);
    if (options.FilesFrom)
        files.push_back(*options.FilesFrom);
    return files;
}

// The previous readout of --since, loaded; none, with its line, when it cannot be
// read or holds no bytes.
std::optional<LoadResult> previousReadout(const CliOptions& options, const std::optional<StandardInput>& stdinInput,
                                          std::ostream& err)
{
    const std::string& typed = options.PreviousArchive;
    LoadResult previous = isStandardInput(typed) ? stdinInput->Loaded : LoadArchiveFile(typed, OpenMode::ReadOnly);
    if (previous.Outcome == LoadOutcome::NoFileName || previous.Outcome == LoadOutcome::CannotOpen) {
        err << PreviousFailureLine(typed, MessageFor(previous.Outcome), previous.Failure);
        return std::nullopt;
    }
    if (previous.FileBytes == 0) {
        err << PreviousEmptyLine(typed);
        return std::nullopt;
    }
    return previous;
}

// The output made ready before any archive is read (see OutputSink::open): its sink,
// or none with the exit status when it is refused or cannot be written.
struct PreparedOutput {
    std::optional<OutputSink> Sink;
    int Status = kExitOk;
};

PreparedOutput prepareOutput(const CliOptions& options, const std::vector<std::string>& archives,
                             const ArchiveIdentities& inputs, std::ostream& out, std::ostream& err)
{
    const OutputSink::Kind kind = OutputSink::KindFor(options.Output);
    const fs::path path = kind == OutputSink::Kind::Stream ? fs::path() : PathFromUtf8(*options.Output);
    if (kind == OutputSink::Kind::File && inputs.contains(path))
        return {std::nullopt, usage(err, "-o указывает на один из файлов архивов, а они не перезаписываются")};
    const bool csv = options.Format == OutputFormat::Csv && options.Mode != Selection::Check;
    PreparedOutput prepared;
    prepared.Sink.emplace(out, kind, path,
                          kind == OutputSink::Kind::Folder ? OutputFileNames(archives, options) : std::vector<std::string>(),
                          csv ? CsvHeader(options.Bom) : std::string());
    const WriteFailure failure = prepared.Sink->open();
    if (failure == WriteFailure::None)
        return prepared;
    RunStatus status;
    if (kind == OutputSink::Kind::Folder) {
        err << FolderFailedLine(prepared.Sink->outputName(), failure);
        status.noteWriteFailed();
    } else {
        noteWriteFailure(*prepared.Sink, prepared.Sink->outputName(), failure, status, err);
    }
    return {std::nullopt, status.exitStatus()};
}

// Hands each input's result to the error stream and the output, in input order; false,
// to stop the run, once the output cannot be written.
class ResultWriter {
public:
    ResultWriter(const CliOptions& options, const std::vector<std::string>& archives, OutputSink& sink,
                 RunStatus& status, std::ostream& err)
        : archives_(archives), sink_(sink), status_(status), err_(err), extension_(extensionFor(options))
    {
    }

    bool operator()(std::size_t index, FileResult result)
    {
        const std::string& typed = archives_[index];
        err_ << result.Messages;
        status_.note(result.Outcome);
        if (result.Refused)
            return true;
        if (sink_.isFolder() && sink_.fileName(index) != ownOutputName(typed, extension_))
            err_ << RenamedOutputLine(typed, ownOutputName(typed, extension_), sink_.fileName(index));
        const WriteFailure failure = sink_.write(index, result.Bytes);
        if (failure == WriteFailure::None)
            return true;
        noteWriteFailure(sink_, sink_.targetName(index), failure, status_, err_);
        return false;
    }

private:
    const std::vector<std::string>& archives_;
    OutputSink& sink_;
    RunStatus& status_;
    std::ostream& err_;
    std::string extension_;
};

int run(const CliOptions& options, std::istream& in, std::ostream& out, std::ostream& err)
{
    const Archives archives = archivesOf(options, in);
    // Only an output to files needs to know which files the inputs are.
    const ArchiveIdentities inputs(OutputSink::KindFor(options.Output) == OutputSink::Kind::Stream
                                       ? std::vector<std::string>()
                                       : filesRead(options, archives.Paths));
    PreparedOutput output = prepareOutput(options, archives.Paths, inputs, out, err);
    if (!output.Sink)
        return output.Status;
    if (!archives.ListFailure.empty()) {
        err << archives.ListFailure;
        return kExitFileFailed;
    }

    const bool stdinUsed = std::find(archives.Paths.begin(), archives.Paths.end(), kStandardStream) != archives.Paths.end()
        || (options.Mode == Selection::Since && isStandardInput(options.PreviousArchive));
    std::optional<StandardInput> stdinInput;
    if (stdinUsed)
        stdinInput = readStandardInput(in, options.Mode == Selection::Check);
    std::optional<LoadResult> previous;
    if (options.Mode == Selection::Since && !(previous = previousReadout(options, stdinInput, err)))
        return kExitFileFailed;

    // The inputs are worked on several at once, while this thread writes their outputs
    // and messages in the order of the inputs as soon as each is ready.
    std::error_code noFolder;
    const std::string folder = Utf8OfPath(fs::current_path(noFolder));
    const RunContext context{options, archives.Paths, folder, previous, stdinInput};
    const OutputSink& sink = *output.Sink;
    RunStatus status;
    const std::size_t count = archives.Paths.size();
    ForEachInOrder(count, WorkersFor(count), [&](std::size_t index) { return processOne(context, index, sink, inputs); },
                   ResultWriter(options, archives.Paths, *output.Sink, status, err));
    return status.exitStatus();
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
    std::vector<OwnFileName> own;
    for (const auto& archive : archives) {
        const std::string name = ownOutputName(archive, extension);
        own.push_back({name.substr(0, name.size() - extension.size()), extension});
    }
    return UniqueFileNames(own);
}

int RunCli(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    const ParsedCommandLine parsed = ParseCommandLine(args);
    std::string_view text;
    std::string version;
    switch (parsed.Outcome) {
    case ParsedCommandLine::Kind::Help:
        text = HelpText();
        break;
    case ParsedCommandLine::Kind::Version:
        version = VersionText() + '\n';
        text = version;
        break;
    case ParsedCommandLine::Kind::UsageError:
        return usage(err, parsed.Error);
    case ParsedCommandLine::Kind::Run:
        return run(parsed.Options, in, out, err);
    }
    // The help or the version: standard output, so a full disk is status 5 too.
    if (const WriteFailure failure = WriteProgramText(out, text); failure != WriteFailure::None) {
        err << WriteFailedLine(std::string(kStandardStream), failure);
        return kExitWriteFailed;
    }
    return kExitOk;
}

}  // namespace ortin::cli
