#pragma once
// The archives of a run besides those typed one by one: the names in a list file
// (--files-from), and on Windows the files a wildcard argument stands for.

#include "file_access.h"

// Std
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ortin::cli {

// The names of a list, one a line, in order: a UTF-8 byte order mark at the start is
// dropped, a list that starts with a UTF-16 byte order mark (little or big endian,
// as Windows tools write text) is read as UTF-16 (a lone surrogate becomes U+FFFD);
// lines end in LF or CR LF, the last one may lack it; empty lines are passed over;
// blanks are kept, as a name may hold them. On Windows, where names are UTF-8 here, a
// list that is not UTF-8 is read in the console's OEM code page, as cmd's
// "dir /b > list.txt" writes it.
std::vector<std::string> NamesInList(std::string_view bytes);

struct FileList {
    std::vector<std::string> Names;
    FileFailure Failure = FileFailure::None;  // why the list could not be read
};

// The names in the list file at `path`, or in `in` for "-"; a pipe or a device is read
// too, to its end.
FileList ReadFileList(const std::string& path, std::istream& in);

// Whether `name` matches `pattern`: "*" stands for any characters (none too), "?" for
// exactly one, anything else for itself; "*.*" stands for every name, as in cmd.
// The comparison is exact: give both in upper case to ignore case.
bool WildcardMatches(std::u32string_view name, std::u32string_view pattern);

// The archive arguments as Windows programs take them: one whose last part holds "*"
// or "?" stands for the files (not folders) of its folder whose names match it,
// letter case ignored, in the order of their names, each written as the folder part
// as typed and the file's name; one that matches no file stays as it is, so that its
// failure is told. "-" and names without wildcards stay as they are. Elsewhere the
// shell has done this already: the arguments come back unchanged.
std::vector<std::string> ExpandWildcards(const std::vector<std::string>& arguments);

}  // namespace ortin::cli
