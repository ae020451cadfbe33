/*
 * Sends each input's document to a stream, to one shared file or to its own file in a folder, as
 * the kind fixed at construction says. open() comes first: it writes the head to the stream or the
 * file, or makes the folder. write() then appends documents, and in a folder starts each file with
 * the head itself. Failures come back as WriteFailure values.
 */
#include "output_sink.h"

#include "cli_messages.h"

// lib
#include "utf8_path.h"

namespace ortin::cli {

namespace fs = std::filesystem;

namespace {

// The stream's failure after writing `bytes` into it.
WriteFailure writeInto(std::ostream& out, const std::string& bytes)
{
    out << bytes;
    // Without the flush, an error on bytes still in the buffer would go unseen by the state check
    // below.
    out.flush();
    return out ? WriteFailure::None : WriteFailureOf(out);
}

}  // namespace

ArchiveIdentities::ArchiveIdentities(const std::vector<std::string>& archives)
{
    for (const auto& archive : archives) {
        if (archive == kStandardStream)
            continue;
        if (const auto identity = IdentityOf(archive))
            identities_.insert(*identity);
    }
}

bool ArchiveIdentities::contains(const fs::path& path) const
{
    // A path that yields no identity matches no input.
    const auto identity = IdentityOf(Utf8OfPath(path));
    return identity && identities_.contains(*identity);
}

OutputSink::Kind OutputSink::KindFor(const std::optional<std::string>& output)
{
    if (!output || *output == kStandardStream)
        return Kind::Stream;
    std::error_code error;
    // "out/" is a folder even before it exists, "out" only when one is there already. With `error`
    // passed, a failed lookup counts as no folder instead of throwing.
    const bool folder = fs::is_directory(PathFromUtf8(*output), error) || output->back() == '/'
        || output->back() == static_cast<char>(fs::path::preferred_separator);
    return folder ? Kind::Folder : Kind::File;
}

OutputSink::OutputSink(std::ostream& out, Kind kind, fs::path path, std::vector<std::string> names, std::string head)
    : out_(out), kind_(kind), path_(std::move(path)), names_(std::move(names)), head_(std::move(head))
{
}

fs::path OutputSink::target(std::size_t index) const
{
    switch (kind_) {
    case Kind::Stream:
        return fs::path(std::string(kStandardStream));
    case Kind::File:
        return path_;
    case Kind::Folder:
        break;
    }
    return path_ / PathFromUtf8(names_[index]);
}

std::string OutputSink::targetName(std::size_t index) const
{
    return kind_ == Kind::Stream ? std::string(kStandardStream) : Utf8OfPath(target(index));
}

std::string OutputSink::outputName() const
{
    return kind_ == Kind::Stream ? std::string(kStandardStream) : Utf8OfPath(path_);
}

WriteFailure OutputSink::open()
{
    switch (kind_) {
    case Kind::Stream:
        return head_.empty() ? WriteFailure::None : writeInto(out_, head_);
    case Kind::File:
        file_ = OutputFile::create(Utf8OfPath(path_));
        return file_->failure() != WriteFailure::None ? file_->failure() : file_->write(head_);
    case Kind::Folder:
        break;
    }
    std::error_code error;
    fs::create_directories(path_, error);
    // What stands at the path decides, not `error`; a non-folder there without an error gives
    // NotAFolder.
    if (fs::is_directory(path_))
        return WriteFailure::None;
    return error ? WriteFailureOf(error) : WriteFailure::NotAFolder;
}

WriteFailure OutputSink::write(std::size_t index, const std::optional<std::string>& document)
{
    switch (kind_) {
    case Kind::Stream:
        return document ? writeInto(out_, *document) : WriteFailure::None;
    case Kind::File:
        // file_ is empty until open() has run, so a document must not come before it.
        return document ? file_->write(*document) : WriteFailure::None;
    case Kind::Folder:
        break;
    }
    OutputFile one = OutputFile::create(targetName(index));
    // The file is created before `document` is looked at, so an input without one still leaves a
    // file with the head.
    if (one.write(head_) == WriteFailure::None && document)
        one.write(*document);
    return one.failure();
}

}  // namespace ortin::cli
