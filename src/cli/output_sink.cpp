#include "output_sink.h"

#include "cli_messages.h"

// lib
#include "utf8_path.h"

namespace ortin::cli {

namespace fs = std::filesystem;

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
    const auto identity = IdentityOf(Utf8OfPath(path));
    return identity && identities_.contains(*identity);
}

OutputSink::Kind OutputSink::KindFor(const std::optional<std::string>& output)
{
    if (!output || *output == kStandardStream)
        return Kind::Stream;
    std::error_code error;
    const bool folder = fs::is_directory(PathFromUtf8(*output), error) || output->back() == '/'
        || output->back() == static_cast<char>(fs::path::preferred_separator);
    return folder ? Kind::Folder : Kind::File;
}

OutputSink::OutputSink(std::ostream& out, Kind kind, fs::path path, std::vector<std::string> names)
    : out_(out), kind_(kind), path_(std::move(path)), names_(std::move(names))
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

bool OutputSink::write(std::size_t index, const std::string& bytes)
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

}  // namespace ortin::cli
