/*
 * Turns the two indirect ways of naming archives, a list and a wildcard argument, into plain UTF-8
 * paths. A list passes from ReadFileList, which gathers its raw bytes, to NamesInList, which
 * settles the encoding of the whole text first and only then cuts it into lines. A wildcard
 * argument passes from ExpandWildcards to matchingFiles, which lists one folder and lets
 * WildcardMatches decide on upper-cased UTF-32 names. Failures to read a list come back as a
 * FileFailure in the result. The functions share no state beyond constants, so they may be called
 * in whatever order suits.
 */
#include "file_arguments.h"

// lib
#include "utf8_path.h"

// Std
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#ifdef _WIN32
// Windows: the folder's entries, the OEM code page and the case of names
#include <windows.h>
#endif

namespace ortin::cli {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";
constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kStandardStream = "-";

// Writes 1 to 4 bytes by the size of the code point: a lead byte that tells the length, then six
// bits in each following byte. U+0416 takes the second branch: 0xC0 | 0x10 gives D0, 0x80 | 0x16
// gives 96. Surrogates are not filtered here; utf8OfUtf16 replaces them before calling.
void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// UTF-16 text (without its byte order mark) as UTF-8; an odd last byte is dropped.
std::string utf8OfUtf16(std::string_view bytes, bool bigEndian)
{
    // Puts a 16-bit unit together from two bytes by hand, so the result does not depend on the
    // processor's byte order or on alignment. `i` counts units, not bytes.
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<char32_t>(bigEndian ? (first << 8 | second) : (second << 8 | first));
    };
    const std::size_t units = bytes.size() / 2;
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t c = unit(i);
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        // The test of i + 1 comes first, so a high surrogate at the very end is not read past and
        // becomes U+FFFD. A pair such as D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600,
        // and the extra ++i skips its second half.
        if (high && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            appendUtf8(text, 0x10000 + ((c - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else {
            appendUtf8(text, high || low ? kReplacement : c);
        }
    }
    return text;
}

#ifdef _WIN32
std::string utf8OfWide(std::wstring_view wide)
{
    // The conversion call reports failure for a length of 0, so empty text is answered before it.
    if (wide.empty())
        return {};
    // Called twice: with no buffer it returns the length needed, then it fills a string of just
    // that size. As the length of the input is passed, no terminating zero is counted or written.
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                           nullptr, nullptr);
    std::string text(static_cast<std::size_t>(std::max(length, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                        nullptr);
    return text;
}

// The text as UTF-8: as it is when it is UTF-8, else read in the OEM code page.
std::string utf8OfConsoleText(std::string_view bytes)
{
    // The strict flag makes the call return 0 at the first invalid sequence, so the choice holds
    // for the whole text: one byte that is not UTF-8 sends all of it through the OEM code page.
    // Plain ASCII passes as UTF-8.
    if (bytes.empty()
        || MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr,
                               0)
            > 0)
        return std::string(bytes);
    const int length = MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(length, 0)), L'\0');
    MultiByteToWideChar(CP_OEMCP, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
    return utf8OfWide(wide);
}

// Upper-cases in place, then joins surrogate pairs into single code points, so that "?" in
// WildcardMatches takes a whole character and not half of one. File names and patterns both go
// through here, which is what makes the comparison ignore case.
std::u32string upperCase(std::wstring wide)
{
    if (!wide.empty())
        CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    std::u32string text;
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const auto c = static_cast<char32_t>(wide[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size()) {
            text += 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(wide[++i]) - 0xDC00);
        } else {
            text += c;
        }
    }
    return text;
}

// The files of the folder `prefix` (as typed, with its final separator; empty for
// the current folder) whose names match `pattern`, in the order of their names.
std::vector<std::string> matchingFiles(const std::string& prefix, const std::string& pattern)
{
    const std::u32string wanted = upperCase(PathFromUtf8(pattern).wstring());
    // Lists the whole folder and leaves the choice to WildcardMatches, because the system's own
    // matching would also test short 8.3 names.
    const std::wstring search = PathFromUtf8(prefix + "*").wstring();
    WIN32_FIND_DATAW entry{};
    const HANDLE find = FindFirstFileExW(search.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return {};
    std::vector<std::pair<std::u32string, std::string>> found;
    // The first entry is already filled in by the opening call, hence the test at the end;
    // `continue` for a folder jumps to that test and so still fetches the next entry.
    do {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        std::u32string key = upperCase(entry.cFileName);
        if (WildcardMatches(key, wanted))
            found.emplace_back(std::move(key), utf8OfWide(entry.cFileName));
    } while (FindNextFileW(find, &entry) != 0);
    FindClose(find);
    // Pairs compare by the upper-cased key first, so "B.dat" comes after "a.dat"; the name as
    // written only breaks ties.
    std::sort(found.begin(), found.end());
    std::vector<std::string> files;
    for (const auto& [key, name] : found)
        files.push_back(prefix + name);
    return files;
}
#endif

// Called once opening has failed or the path has proved to be a folder. The error_code form of
// status does not throw; a path that exists and is no folder is put down to missing permission.
FileFailure failureOfListPath(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(PathFromUtf8(path), error);
    if (!fs::exists(status))
        return FileFailure::NotFound;
    if (fs::is_directory(status))
        return FileFailure::IsDirectory;
    return FileFailure::NoPermission;
}

}  // namespace

std::vector<std::string> NamesInList(std::string_view bytes)
{
    std::string text;
    if (bytes.starts_with(kUtf16LeBom) || bytes.starts_with(kUtf16BeBom)) {
        // Both UTF-16 marks are two bytes long, so the size of one serves to cut off either.
        text = utf8OfUtf16(bytes.substr(kUtf16LeBom.size()), bytes.starts_with(kUtf16BeBom));
    } else {
        if (bytes.starts_with(kUtf8Bom))
            bytes.remove_prefix(kUtf8Bom.size());
#ifdef _WIN32
        text = utf8OfConsoleText(bytes);
#else
        text = bytes;
#endif
    }
    std::vector<std::string> names;
    std::string_view rest = text;
    while (!rest.empty()) {
        // Without a line feed find gives npos, which min turns into the rest of the text; the
        // second min keeps the step over the line feed within bounds. "a\r\n\nb" gives "a\r", ""
        // and "b", hence the names "a" and "b".
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string_view name = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // The CR goes before the test for emptiness, so a blank line ending in CR LF is passed
        // over too.
        if (name.ends_with('\r'))
            name.remove_suffix(1);
        if (!name.empty())
            names.emplace_back(name);
    }
    return names;
}

FileList ReadFileList(const std::string& path, std::istream& in)
{
    FileList list;
    std::ifstream file;
    std::istream* source = &in;
    if (path != kStandardStream) {
        // Binary mode keeps Windows from translating line ends or stopping at a Ctrl-Z byte,
        // either of which would spoil UTF-16 text.
        file.open(PathFromUtf8(path), std::ios::binary);
        std::error_code error;
        // On Linux a folder can be opened for reading like a file and fails only when read, so it
        // is asked about separately.
        if (!file.is_open() || fs::is_directory(PathFromUtf8(path), error)) {
            list.Failure = failureOfListPath(path);
            return list;
        }
        source = &file;
    }
    std::string bytes;
    std::array<char, 65536> buffer;
    // The last, short read sets the end and fail bits and ends the loop, but its bytes still
    // count: gcount says how many of the buffer are valid.
    while (*source) {
        source->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        bytes.append(buffer.data(), static_cast<std::size_t>(source->gcount()));
    }
    // Reaching the end also sets the fail bit, so only the bad bit tells a real read error. Names
    // read before it are discarded rather than returned as a partial list.
    if (source->bad()) {
        list.Failure = FileFailure::ReadError;
        return list;
    }
    list.Names = NamesInList(bytes);
    return list;
}

bool WildcardMatches(std::u32string_view name, std::u32string_view pattern)
{
    // Taken literally, this pattern would need a dot in the name and miss "ARCHIVE".
    if (pattern == U"*.*")
        return true;
    // The classic walk: on a mismatch, go back to the last "*" and let it take one more character.
    std::size_t n = 0;
    // With "AAB" and "*AB" the star first takes nothing, "A" matches, then "A" meets "B": p
    // returns to 1 and the star takes one character. From there "AB" matches to the end. Going
    // back to the last star is enough, as an earlier one gains nothing by taking more.
    std::size_t p = 0;
    std::size_t starAt = std::u32string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == U'*') {
            starAt = p++;
            starName = n;
        } else if (starAt != std::u32string_view::npos) {
            p = starAt + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which may stand for nothing, can be left in the pattern.
    while (p < pattern.size() && pattern[p] == U'*')
        ++p;
    return p == pattern.size();
}

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& arguments)
{
#ifdef _WIN32
    std::vector<std::string> expanded;
    for (const auto& argument : arguments) {
        // The colon counts as a separator, so "C:*.dat" splits into "C:" and "*.dat". Wildcards
        // are looked for after the last separator only: "a*\b.dat" stays as typed.
        const std::size_t lastSeparator = argument.find_last_of("\\/:");
        const std::size_t nameAt = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
        const std::string pattern = argument.substr(nameAt);
        if (argument == kStandardStream || pattern.find_first_of("*?") == std::string::npos) {
            expanded.push_back(argument);
            continue;
        }
        std::vector<std::string> files = matchingFiles(argument.substr(0, nameAt), pattern);
        if (files.empty())
            expanded.push_back(argument);
        else
            expanded.insert(expanded.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
    }
    return expanded;
#else
    return arguments;
#endif
}

}  // namespace ortin::cli
