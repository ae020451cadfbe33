#include "history_run.h"

// lib
#include "archive_file.h"
#include "failure_texts.h"
#include "file_access.h"
#include "history_messages.h"
#include "history_outputs.h"
#include "output_file.h"
#include "output_formats.h"
#include "program_messages.h"
#include "readout_batch.h"
#include "shown_path.h"
#include "whole_output_file.h"
#include "record_texts.h"
#include "sha256.h"
#include "store_open.h"
#include "utf8_path.h"

// Std
#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <streambuf>
#include <string_view>
#include <system_error>

namespace ortin::historycli {

namespace {

namespace fs = std::filesystem;
using history::AddOutcome;
using history::AddedText;
using history::AlsoAtText;
using history::HistoryReportOptions;
using history::HistoryStore;
using history::OpenFailure;
using history::ReadoutsCsv;
using history::ReadoutsJson;
using history::ReadoutsText;
using history::SitesCsv;
using history::SitesJson;
using history::SitesText;
using history::StoreAccess;
using history::StoreErrorText;
using history::StoreFailureText;
using history::WriteHistoryReport;

constexpr std::string_view kProgram = "ortin4history";
constexpr std::string_view kPrefix = "ortin4history: ";
constexpr std::string_view kStandardStream = "-";

// "ortin4history: SUBJECT: message", the subject (a path, a site, a store) with its
// control characters shown escaped.
std::string line(std::string_view subject, std::string_view message) { return ProgramLine(kProgram, subject, message); }

// What the report lists, as the command line asks.
HistoryReportOptions reportOptions(const HistoryOptions& options)
{
    HistoryReportOptions report;
    report.Format = options.OutputFormat;
    report.Filter = options.Filter;
    report.FromText = options.FromText;
    report.ToText = options.ToText;
    return report;
}

std::string utcNow()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text.data();
}

class Run {
public:
    Run(const HistoryOptions& options, std::istream& in, std::ostream& out, std::ostream& err)
        : options_(options), in_(in), out_(out), err_(err), location_(history::LocateStore(options.Store)),
          storeName_(history::StoreDisplayName(location_))
    {
    }

    int run()
    {
        // A store named by the environment is checked as --store is.
        if (options_.Store.empty() && !location_.Default) {
            if (const auto problem = history::StoreTextProblem(location_.Target)) {
                err_ << kPrefix << "ORTIN4HISTORY_STORE: " << *problem << '\n';
                return kExitUsage;
            }
        }
        const StoreAccess access =
            options_.What == Command::Add || options_.What == Command::Init ? StoreAccess::Write : StoreAccess::Read;
        auto opened = history::OpenStore(location_, access);
        if (!opened.Store) {
            err_ << line(storeName_, StoreFailureText(opened.Failure, opened.Reason));
            return kExitStoreFailed;
        }
        store_ = std::move(opened.Store);
        try {
            switch (options_.What) {
            case Command::Add:
                return add();
            case Command::Sites:
                return sites();
            case Command::Readouts:
                return readouts();
            case Command::Report:
                return report();
            case Command::Export:
                return exportReadouts();
            case Command::Verify:
                return verify();
            case Command::Init:
                return kExitOk;
            case Command::CopyStore:
                return copyStore();
            }
        } catch (const history::SqlError& error) {
            err_ << line(storeName_, StoreErrorText(error));
            return kExitStoreFailed;
        }
        return kExitOk;
    }

private:
    // Writes to standard output; false when that failed (see outputFailed).
    bool emit(std::string_view text)
    {
        out_.write(text.data(), static_cast<std::streamsize>(text.size()));
        return static_cast<bool>(out_);
    }

    // The end of a run whose output `target` ("-": standard output) could not be
    // written: a message and status 5, but a closed standard output is its reader having
    // finished, which ends the run quietly with the status it has so far.
    int outputFailed(std::string_view target, WriteFailure failure, int statusSoFar = kExitOk)
    {
        if (target == kStandardStream && failure == WriteFailure::ClosedPipe)
            return statusSoFar;
        err_ << WriteFailedLine(kProgram, target, failure);
        return kExitWriteFailed;
    }
    int standardOutputFailed(int statusSoFar = kExitOk)
    {
        return outputFailed(kStandardStream, WriteFailureOf(out_), statusSoFar);
    }

    int add()
    {
        int status = kExitOk;
        std::vector<history::BatchFile> files;
        for (const auto& typed : options_.Files)
            files.push_back({typed, typed});
        bool outputFailed = false;
        const auto end = history::AddReadouts(
            *store_, options_.Site, files, utcNow(), in_,
            {.Before = {},
             .After = [&](std::size_t, const history::BatchFile& file, const history::BatchFileResult& result) {
                 for (const auto& warning : result.Warnings)
                     err_ << line(file.Name, warning);
                 if (result.Refusal) {
                     err_ << line(file.Name, *result.Refusal);
                     status = kExitFileFailed;
                     return true;
                 }
                 // Each line goes out as its readout is stored, so a watcher sees the progress.
                 outputFailed = !emit(ShownPath(file.Name) + ": " + AddedText(*result.Outcome, options_.Site) + "\n")
                     || !out_.flush();
                 return !outputFailed;
             }});
        if (end.StoreFailure) {
            err_ << line(files[end.FailedIndex].Name, "не сохранено: " + StoreErrorText(*end.StoreFailure));
            if (end.NotTried > 0)
                err_ << kPrefix << "добавление остановлено: файлов не добавлялось: " << end.NotTried << '\n';
            return kExitStoreFailed;
        }
        return outputFailed ? standardOutputFailed(status) : status;
    }

    // The site's id, or a message and none.
    std::optional<history::SiteSummary> findSite()
    {
        auto site = store_->site(options_.Site);
        if (!site)
            err_ << line(options_.Site, "такого объекта в хранилище нет");
        return site;
    }

    // Writes the whole of a list to standard output.
    int writeOutput(std::string_view text) { return emit(text) ? kExitOk : standardOutputFailed(); }

    // Throws the store's damage when the site's rows disagree with what it says of them.
    void checkCounts(const history::SiteSummary& site)
    {
        if (auto damaged = history::DamagedStore(store_->checkCounts(site)))
            throw *damaged;
    }

    int sites()
    {
        history::Transaction read(store_->connection(), history::Transaction::Kind::Read);
        const auto sites = store_->sites();
        for (const auto& site : sites)
            checkCounts(site);
        read.commit();
        switch (options_.OutputFormat) {
        case Format::Csv:
            return writeOutput(SitesCsv(sites));
        case Format::Json:
            return writeOutput(SitesJson(sites));
        case Format::Text:
            break;
        }
        return writeOutput(SitesText(sites));
    }

    int readouts()
    {
        history::Transaction read(store_->connection(), history::Transaction::Kind::Read);
        const auto site = findSite();
        if (!site)
            return kExitNoSuchSite;
        const auto readouts = store_->readouts(site->Id);
        checkCounts(*site);
        read.commit();
        switch (options_.OutputFormat) {
        case Format::Csv:
            return writeOutput(ReadoutsCsv(site->Name, readouts));
        case Format::Json:
            return writeOutput(ReadoutsJson(site->Name, readouts));
        case Format::Text:
            break;
        }
        return writeOutput(ReadoutsText(site->Name, readouts));
    }

    // The report of --site as the options ask, to -o's file or to standard output, read
    // in one read transaction; a message and a status when the site or the output fails.
    int report()
    {
        history::Transaction read(store_->connection(), history::Transaction::Kind::Read);
        const auto site = findSite();
        if (!site)
            return kExitNoSuchSite;
        // A file appears once the report is whole in it: a failed or damaged one leaves none.
        std::optional<WholeOutputFile> file;
        std::string target(kStandardStream);
        if (options_.Output && *options_.Output != kStandardStream) {
            target = *options_.Output;
            file.emplace(WholeOutputFile::create(target));
            if (file->failure() != WriteFailure::None)
                return outputFailed(target, file->failure());
        }
        const auto put = [&](std::string_view bytes) {
            return file ? file->write(bytes) == WriteFailure::None : emit(bytes);
        };
        const bool cp1251 = options_.OutputEncoding == Encoding::Cp1251;
        std::size_t replaced = 0;
        const bool written = WriteHistoryReport(*store_, *site, reportOptions(options_), [&](std::string_view piece) {
            if (!cp1251)
                return put(piece);
            const auto encoded = ToCp1251(piece);
            replaced += encoded.Replaced;
            return put(encoded.Bytes);
        });
        read.commit();
        if (!written || (file && file->commit() != WriteFailure::None))
            return file ? outputFailed(target, file->failure()) : standardOutputFailed();
        if (replaced > 0)
            err_ << line(target, "в кодировке cp1251 нет " + std::to_string(replaced)
                                     + " знаков отчета, они записаны знаком «?»");
        return kExitOk;
    }

    // A failure of the store copied into, told apart from one of the store copied from.
    struct TargetFailed {
        history::SqlError Error;
    };

    int copyStore()
    {
        const history::StoreLocation targetLocation = history::LocateStore(options_.CopyTo);
        const std::string targetName = history::StoreDisplayName(targetLocation);
        auto opened = history::OpenStore(targetLocation, StoreAccess::Write);
        if (!opened.Store) {
            err_ << line(targetName, StoreFailureText(opened.Failure, opened.Reason));
            return kExitStoreFailed;
        }
        HistoryStore& target = *opened.Store;
        int status = kExitOk;
        {
            history::Transaction read(store_->connection(), history::Transaction::Kind::Read);
            for (const auto& site : store_->sites()) {
                // A site the other store could not name is passed over, and named.
                if (const auto problem = history::SiteNameProblem(site.Name)) {
                    err_ << line(storeName_, "объект «" + ShownPath(site.Name) + "» не скопирован: " + *problem);
                    status = kExitStoreFailed;
                    continue;
                }
                std::int64_t copied = 0;
                std::int64_t present = 0;
                try {
                    store_->forEachReadoutBytes(site.Id, [&](const history::ReadoutSummary& readout,
                                                             std::span<const std::uint8_t> bytes) {
                        if (!history::ReadoutBytesSound(readout, bytes)) {
                            err_ << line(storeName_, history::DamagedReadoutText(site.Name, readout) + "; не скопировано");
                            status = kExitStoreFailed;
                            return;
                        }
                        try {
                            const auto outcome = target.add(site.Name, readout.FileName, bytes, readout.AddedAt);
                            ++(outcome.Outcome == AddOutcome::Kind::AlreadyStored ? present : copied);
                        } catch (const history::SqlError& error) {
                            throw TargetFailed{error};
                        }
                    });
                } catch (const TargetFailed& failed) {
                    err_ << line(targetName, "объект «" + ShownPath(site.Name) + "» не скопирован: " + StoreErrorText(failed.Error));
                    return kExitStoreFailed;
                }
                std::string text = "Объект «" + ShownPath(site.Name) + "»: считываний скопировано: " + std::to_string(copied);
                if (present > 0)
                    text += ", уже были в хранилище: " + std::to_string(present);
                if (!emit(text + "\n") || !out_.flush())
                    return standardOutputFailed();
            }
            read.commit();
        }
        std::vector<std::string> differences;
        try {
            differences = storeDifferences(*store_, target);
        } catch (const TargetFailed& failed) {
            err_ << line(targetName, StoreErrorText(failed.Error));
            return kExitStoreFailed;
        }
        std::string text;
        for (const auto& difference : differences)
            text += difference + "\n";
        text += differences.empty() ? "Проверка: объекты, считывания и отчеты в обоих хранилищах совпадают\n"
                                    : "Проверка: хранилища различаются\n";
        if (status == kExitOk && !differences.empty())
            status = kExitDiffers;
        return emit(text) ? status : standardOutputFailed(status);
    }

    // What the lists of sites, the lists of readouts and the csv reports of two stores
    // say differently: a line for each, none when they say the same.
    static std::vector<std::string> storeDifferences(HistoryStore& source, HistoryStore& target)
    {
        struct Said {
            std::string Sites;
            std::map<std::string, std::string> Readouts;  // by site
            std::map<std::string, std::string> Reports;   // SHA-256 of the csv report, by site
        };
        HistoryReportOptions csv;
        csv.Format = Format::Csv;
        const auto said = [&](HistoryStore& store) {
            Said what;
            history::Transaction read(store.connection(), history::Transaction::Kind::Read);
            const auto sites = store.sites();
            what.Sites = SitesText(sites);
            for (const auto& site : sites) {
                what.Readouts[site.Name] = ReadoutsCsv(site.Name, store.readouts(site.Id));
                Sha256 hash;
                WriteHistoryReport(store, site, csv, [&](std::string_view piece) {
                    hash.add(std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size()));
                    return true;
                });
                what.Reports[site.Name] = hash.hex();
            }
            read.commit();
            return what;
        };
        const Said from = said(source);
        Said to;
        try {
            to = said(target);
        } catch (const history::SqlError& error) {
            throw TargetFailed{error};
        }
        std::vector<std::string> differences;
        if (from.Sites != to.Sites)
            differences.emplace_back("Списки объектов (sites) различаются");
        for (const auto& [site, readouts] : from.Readouts) {
            const auto other = to.Readouts.find(site);
            if (other == to.Readouts.end())
                continue;  // told by the lists of sites
            if (other->second != readouts)
                differences.push_back("Объект «" + ShownPath(site) + "»: списки считываний (readouts) различаются");
            if (to.Reports[site] != from.Reports.at(site))
                differences.push_back("Объект «" + ShownPath(site) + "»: отчеты (report) различаются");
        }
        return differences;
    }

    int exportReadouts()
    {
        history::Transaction read(store_->connection(), history::Transaction::Kind::Read);
        const auto site = findSite();
        if (!site)
            return kExitNoSuchSite;
        const fs::path folder = PathFromUtf8(*options_.Output);
        const auto readouts = store_->readouts(site->Id);
        std::vector<std::string> addedNames;
        for (const auto& readout : readouts)
            addedNames.push_back(readout.FileName);
        std::vector<std::string> paths;
        for (const auto& name : ExportNames(addedNames))
            paths.push_back(Utf8OfPath(folder / PathFromUtf8(name)));
        // Nothing is written over unless asked: every file in the way is named first.
        if (!options_.Force) {
            int status = kExitOk;
            for (const auto& path : paths) {
                std::error_code error;
                if (fs::exists(fs::symlink_status(PathFromUtf8(path), error))) {
                    err_ << line(path, "файл уже есть; чтобы заменить его, задайте --force");
                    status = kExitWriteFailed;
                }
            }
            if (status != kExitOk)
                return status;
        }
        std::error_code error;
        fs::create_directories(folder, error);
        if (error && !fs::is_directory(folder)) {
            err_ << FolderFailedLine(kProgram, *options_.Output, WriteFailureOf(error));
            return kExitWriteFailed;
        }
        int status = kExitOk;
        std::size_t index = 0;
        store_->forEachReadoutBytes(site->Id, [&](const history::ReadoutSummary& readout,
                                                  std::span<const std::uint8_t> bytes) {
            const std::string& path = paths[index++];
            if (status == kExitWriteFailed)
                return;
            // A readout is given back only as it was added: bytes that are not those are
            // said, not written.
            if (!history::ReadoutBytesSound(readout, bytes)) {
                err_ << line(storeName_, history::DamagedReadoutText(site->Name, readout) + "; файл "
                                             + ShownPath(path) + " не записан");
                status = kExitStoreFailed;
                return;
            }
            WholeOutputFile file = WholeOutputFile::create(path);
            file.write({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
            if (file.commit() != WriteFailure::None)
                status = outputFailed(path, file.failure());
        });
        read.commit();
        return status;
    }

    int verify()
    {
        const auto findings = store_->verify();
        std::string text;
        for (const auto& finding : findings)
            text += history::VerifyFindingText(finding) + "\n";
        text += findings.empty() ? "Итог: расхождений нет\n"
                                 : "Итог: найдено расхождений: " + std::to_string(findings.size()) + "\n";
        const int status = findings.empty() ? kExitOk : kExitDiffers;
        return emit(text) ? status : standardOutputFailed(status);
    }

    const HistoryOptions& options_;
    std::istream& in_;
    std::ostream& out_;
    std::ostream& err_;
    history::StoreLocation location_;
    std::string storeName_;
    std::unique_ptr<HistoryStore> store_;
};

}  // namespace

std::vector<std::string> ExportNames(const std::vector<std::string>& addedNames)
{
    std::vector<OwnFileName> own;
    for (std::size_t i = 0; i < addedNames.size(); ++i) {
        std::string name;
        if (addedNames[i] == kStandardStream)
            name = "stdin.dat";
        else
            name = Utf8OfPath(PathFromUtf8(addedNames[i]).filename());
        if (name.empty() || name == "." || name == "..")
            name = "readout-" + std::to_string(i + 1) + ".dat";
        const fs::path path = PathFromUtf8(name);
        own.push_back({Utf8OfPath(path.stem()), Utf8OfPath(path.extension())});
    }
    return UniqueFileNames(own);
}

namespace {

int runParsed(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    const ParsedHistoryLine parsed = ParseHistoryCommandLine(args);
    switch (parsed.Outcome) {
    case ParsedHistoryLine::Kind::Help:
    case ParsedHistoryLine::Kind::Version: {
        // A help or a version that cannot be written is a failed run (a full disk).
        const WriteFailure failure =
            WriteProgramText(out, parsed.Outcome == ParsedHistoryLine::Kind::Help ? std::string(HistoryHelpText())
                                                                                : HistoryVersionText() + "\n");
        if (failure == WriteFailure::None)
            return kExitOk;
        err << WriteFailedLine(kProgram, kStandardStream, failure);
        return kExitWriteFailed;
    }
    case ParsedHistoryLine::Kind::UsageError:
        err << UsageLines(kProgram, parsed.Error, HistoryShortHelpText());
        return kExitUsage;
    case ParsedHistoryLine::Kind::Run:
        break;
    }
    return Run(parsed.Options, in, out, err).run();
}

// Passes text on with every secret in it replaced by "***": a line at a time, and a
// long line (a json report is one) in pieces that keep back what could be the start
// of a secret.
class HidingBuffer : public ForwardingBuffer {
public:
    HidingBuffer(std::ostream& to, std::vector<std::string> secrets) : to_(to), secrets_(std::move(secrets))
    {
        for (const auto& secret : secrets_)
            keptBack_ = std::max(keptBack_, secret.empty() ? 0 : secret.size() - 1);
    }
    ~HidingBuffer() override { passOn(0); }
    HidingBuffer(const HidingBuffer&) = delete;
    HidingBuffer& operator=(const HidingBuffer&) = delete;

    const std::ostream& target() const override { return to_; }

protected:
    int overflow(int c) override
    {
        if (c == traits_type::eof())
            return traits_type::not_eof(c);
        const char text = traits_type::to_char_type(c);
        return xsputn(&text, 1) == 1 ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        for (std::streamsize i = 0; i < count; ++i) {
            held_ += text[i];
            if (text[i] == '\n' && !passOn(0))
                return i;
        }
        if (held_.size() >= kPieceBytes + keptBack_ && !passOn(keptBack_))
            return 0;
        return count;
    }
    int sync() override { return passOn(0) && to_.flush() ? 0 : -1; }

private:
    static constexpr std::size_t kPieceBytes = 64 * 1024;

    // Passes the held text on, hidden, but for its last `keep` bytes. A secret that
    // begins before those ends within the held text, so it is hidden whole; one that
    // begins among them is hidden once the rest of it comes.
    bool passOn(std::size_t keep)
    {
        if (!held_.empty()) {
            std::string hidden = history::HideSecrets(held_, secrets_);
            const std::size_t passed = hidden.size() - std::min(keep, hidden.size());
            to_ << std::string_view(hidden).substr(0, passed);
            held_ = hidden.substr(passed);
        }
        return static_cast<bool>(to_);
    }

    std::ostream& to_;
    std::vector<std::string> secrets_;
    std::size_t keptBack_ = 0;  // the longest secret less one byte
    std::string held_;
};

}  // namespace

int RunHistory(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    // A server's URI or a key=value string may stand anywhere on the command line, also
    // where an argument is quoted back (a misplaced URI, a URI given as a file): its
    // password is in no output.
    std::vector<std::string> secrets;
    for (const auto& arg : args) {
        for (auto& secret : history::PasswordsIn(arg))
            secrets.push_back(std::move(secret));
    }
    if (secrets.empty())
        return runParsed(args, in, out, err);
    HidingBuffer outBuffer(out, secrets);
    HidingBuffer errBuffer(err, secrets);
    std::ostream hiddenOut(&outBuffer);
    std::ostream hiddenErr(&errBuffer);
    const int status = runParsed(args, in, hiddenOut, hiddenErr);
    hiddenErr.flush();
    hiddenOut.flush();
    // A reader that has gone ends the run quietly, as without the hiding.
    if (hiddenOut || WriteFailureOf(hiddenOut) == WriteFailure::ClosedPipe)
        return status;
    return kExitWriteFailed;
}

}  // namespace ortin::historycli
