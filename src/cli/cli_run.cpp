#include "cli_run.h"

#include "archive_check.h"
#include "archive_document.h"
#include "output_formats.h"

// lib
#include "archive_file.h"
#include "file_access.h"
#include "utf8_path.h"
#include "view_messages.h"

// Std
#include <algorithm>
#include <atomic>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace ortin::cli {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kProgram = "ortin4report: ";
constexpr std::size_t kBatch = 128;      // inputs held in memory at once
constexpr int kKeptBufferBytes = 4 << 20;  // buffers below this come from the heap
constexpr int kKeptHeapBytes = 64 << 20;   // free heap kept for the next inputs
constexpr unsigned kMaxWorkers = 8;

std::string extensionFor(const CliOptions& options)
{
    if (options.Mode == Selection::Check)
        return ".check.txt";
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
    err << kProgram << message << '\n' << ShortHelpText();
    return kExitUsage;
}

// The identities (device and inode) of the input files that exist, to tell
// whether an output path would be one of them, through links included.
class InputFiles {
public:
    explicit InputFiles(const std::vector<std::string>& archives)
    {
        for (const auto& archive : archives) {
            if (const auto identity = IdentityOf(archive))
                identities_.insert(*identity);
        }
    }
    bool contains(const fs::path& path) const
    {
        const auto identity = IdentityOf(Utf8OfPath(path));
        return identity && identities_.contains(*identity);
    }

private:
    std::set<FileIdentity> identities_;
};

// Where the documents go.
class OutputSink {
public:
    enum class Kind { Stream, File, Folder };

    OutputSink(std::ostream& out, Kind kind, fs::path path, std::vector<std::string> names)
        : out_(out), kind_(kind), path_(std::move(path)), names_(std::move(names))
    {
    }

    bool isFolder() const { return kind_ == Kind::Folder; }
    // The path written for input `index`.
    fs::path target(std::size_t index) const
    {
        return kind_ == Kind::Folder ? path_ / PathFromUtf8(names_[index]) : path_;
    }
    std::string targetName(std::size_t index) const { return Utf8OfPath(target(index)); }

    // Writes the document of input `index`; false when the output cannot be written.
    bool write(std::size_t index, const std::string& bytes)
    {
        switch (kind_) {
        case Kind::Stream:
            out_ << bytes;
            out_.flush();
            return static_cast<bool>(out_);
        case Kind::File:
            if (!file_.is_open()) {
                file_.open(path_, std::ios::binary | std::ios::trunc);
                if (!file_)
                    return false;
            }
            file_ << bytes;
            file_.flush();
            return static_cast<bool>(file_);
        case Kind::Folder: {
            std::ofstream one(target(index), std::ios::binary | std::ios::trunc);
            one << bytes;
            one.close();
            return static_cast<bool>(one);
        }
        }
        return false;
    }

private:
    std::ostream& out_;
    Kind kind_;
    fs::path path_;
    std::vector<std::string> names_;
    std::ofstream file_;
};

struct FileResult {
    std::optional<std::string> Bytes;  // the document, encoded; none when the file failed
    bool Damaged = false;
    std::string Messages;              // lines for the error stream, in order
};

std::string failureLine(const std::string& fileName, ViewMessage message)
{
    return fileName + ": " + std::string(MessageText(message)) + "\n";
}

void reportFailure(std::ostream& err, const std::string& fileName, ViewMessage message)
{
    err << failureLine(fileName, message);
}

std::string formatDocument(const ArchiveDocument& document, const CliOptions& options)
{
    switch (options.Format) {
    case OutputFormat::Csv:
        return CsvDocument(document, options.Bom);
    case OutputFormat::Json:
        return JsonDocument(document);
    case OutputFormat::Text:
        break;
    }
    return TextReport(document);
}

FileResult checkOne(const std::string& archive, const std::string& fileName)
{
    FileResult result;
    if (archive.empty()) {
        result.Messages = failureLine(fileName, ViewMessage::NoFileName);
        return result;
    }
    const auto check = CheckArchiveFile(archive);
    if (!check) {
        result.Messages = failureLine(fileName, ViewMessage::CannotOpen);
        return result;
    }
    result.Bytes = CheckSummaryText(fileName, *check);
    result.Damaged = check->damaged();
    return result;
}

FileResult documentOne(const std::string& archive, const std::string& fileName, const CliOptions& options,
                       const std::optional<LoadResult>& previous, const std::string& previousName)
{
    FileResult result;
    const LoadResult loaded = LoadArchive(archive);
    DocumentOutcome outcome;
    if (options.Mode == Selection::Since && previous) {
        SinceDocument since = DocumentSince(fileName, loaded, previousName, *previous);
        if (since.Notice == SinceNotice::NoOverlap)
            result.Messages = fileName + ": не перекрывается с " + previousName + ", выводится весь архив\n";
        else if (since.Notice == SinceNotice::NothingNew)
            result.Messages = fileName + ": новых записей после " + previousName + " нет\n";
        outcome = std::move(since.Outcome);
    } else {
        outcome = DocumentArchive(options, fileName, loaded);
    }
    if (!outcome.Document) {
        result.Messages += failureLine(fileName, outcome.Failure);
        return result;
    }
    result.Bytes = formatDocument(*outcome.Document, options);
    return result;
}

// The whole work on one input, short of writing it: its document or summary,
// encoded, and what to say about it. Safe to run for several inputs at once.
FileResult processOne(const CliOptions& options, std::size_t index, const std::optional<LoadResult>& previous,
                      const std::string& previousName, const OutputSink& sink, const InputFiles& inputs)
{
    const std::string& archive = options.Archives[index];
    const std::string fileName = FullPathFor(archive);
    if (sink.isFolder() && inputs.contains(sink.target(index))) {
        FileResult refused;
        refused.Messages = fileName + ": " + sink.targetName(index) + " - файл архива, он не перезаписывается\n";
        return refused;
    }
    try {
        FileResult result = options.Mode == Selection::Check
            ? checkOne(archive, fileName)
            : documentOne(archive, fileName, options, previous, previousName);
        if (result.Bytes && options.Encoding == OutputEncoding::Cp1251) {
            EncodedText encoded = ToCp1251(*result.Bytes);
            if (encoded.Replaced > 0)
                result.Messages += fileName + ": знаков, которых нет в cp1251, заменено на «?»: "
                    + std::to_string(encoded.Replaced) + "\n";
            result.Bytes = std::move(encoded.Bytes);
            if (kCrLfInCp1251Text && (options.Mode == Selection::Check || options.Format == OutputFormat::Text))
                result.Bytes = WithCrLf(*result.Bytes);
        }
        return result;
    } catch (const std::exception&) {
        // Out of memory, or no cp1251 converter on this system: this file fails alone.
        FileResult failed;
        failed.Messages = fileName + ": не удается обработать файл\n";
        return failed;
    }
}

// How many inputs to work on at once: one per processor, and no more than the inputs.
unsigned workersFor(std::size_t inputs)
{
    const unsigned processors = std::max(1U, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>(std::min(processors, kMaxWorkers), inputs));
}

int run(const CliOptions& options, std::ostream& out, std::ostream& err)
{
    // Where to write, decided and checked before anything is read.
    auto kind = OutputSink::Kind::Stream;
    fs::path outputPath;
    if (options.Output) {
        outputPath = PathFromUtf8(*options.Output);
        std::error_code error;
        const bool folder = fs::is_directory(outputPath, error) || options.Output->back() == '/'
            || options.Output->back() == static_cast<char>(fs::path::preferred_separator);
        kind = folder ? OutputSink::Kind::Folder : OutputSink::Kind::File;
    }
    if (options.Format == OutputFormat::Csv && options.Archives.size() > 1 && kind != OutputSink::Kind::Folder)
        return usage(err, "для нескольких архивов в формате csv -o должен указывать папку");
    const InputFiles inputs(options.Archives);
    if (kind == OutputSink::Kind::File && inputs.contains(outputPath))
        return usage(err, "-o указывает на один из файлов архивов, а они не перезаписываются");

    std::vector<std::string> names;
    if (kind == OutputSink::Kind::Folder) {
        names = OutputFileNames(options.Archives, options);
        std::error_code error;
        fs::create_directories(outputPath, error);
        if (!fs::is_directory(outputPath)) {
            err << kProgram << "не удается создать папку " << Utf8OfPath(outputPath) << '\n';
            return kExitFileFailed;
        }
    }
    OutputSink sink(out, kind, outputPath, names);

    std::optional<LoadResult> previous;
    std::string previousName;
    if (options.Mode == Selection::Since) {
        previousName = FullPathFor(options.PreviousArchive);
        previous = LoadArchive(options.PreviousArchive);
        if (previous->Outcome == LoadOutcome::NoFileName || previous->Outcome == LoadOutcome::CannotOpen) {
            reportFailure(err, previousName, MessageFor(previous->Outcome));
            return kExitFileFailed;
        }
    }

    // The inputs are worked on a batch at a time, several at once; their outputs and
    // messages are written in the order of the inputs.
    bool anyFailed = false;
    bool anyDamaged = false;
    const std::size_t count = options.Archives.size();
    const unsigned workers = workersFor(count);
    for (std::size_t begin = 0; begin < count; begin += kBatch) {
        const std::size_t end = std::min(count, begin + kBatch);
        std::vector<FileResult> results(end - begin);
        std::atomic<std::size_t> next = begin;
        const auto work = [&] {
            for (std::size_t i = next++; i < end; i = next++)
                results[i - begin] = processOne(options, i, previous, previousName, sink, inputs);
        };
        {
            std::vector<std::jthread> helpers;
            try {
                for (unsigned w = 1; w < workers && w < end - begin; ++w)
                    helpers.emplace_back(work);
            } catch (const std::exception&) {
                // No more threads to be had: the ones there are do the work.
            }
            work();
        }
        for (std::size_t i = begin; i < end; ++i) {
            FileResult& result = results[i - begin];
            err << result.Messages;
            if (!result.Bytes) {
                anyFailed = true;
                continue;
            }
            anyDamaged = anyDamaged || result.Damaged;
            if (!sink.write(i, *result.Bytes)) {
                err << FullPathFor(options.Archives[i]) << ": не удается записать " << sink.targetName(i) << '\n';
                anyFailed = true;
            }
        }
    }
    if (anyFailed)
        return kExitFileFailed;
    return anyDamaged ? kExitDamage : kExitOk;
}

}  // namespace

std::vector<std::string> OutputFileNames(const std::vector<std::string>& archives, const CliOptions& options)
{
    const std::string extension = extensionFor(options);
    std::vector<std::string> names;
    std::set<std::string> taken;
    for (const auto& archive : archives) {
        std::string stem = Utf8OfPath(PathFromUtf8(archive).stem());
        if (stem.empty())
            stem = "archive";
        std::string name = stem + extension;
        for (int n = 2; taken.contains(name); ++n)
            name = stem + "-" + std::to_string(n) + extension;
        taken.insert(name);
        names.push_back(name);
    }
    return names;
}

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    // Every document is built in buffers of tens of kilobytes and released again; keep
    // such buffers in the heap for the next input instead of mapping fresh pages each time.
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, kKeptBufferBytes);
    mallopt(M_TRIM_THRESHOLD, kKeptHeapBytes);
#endif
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
    return run(parsed.Options, out, err);
}

}  // namespace ortin::cli
