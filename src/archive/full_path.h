#pragma once
// The full path of a file named by the user, as the window's open dialog gives it:
// the one form in which both programs show and record an archive's name. Plain:
// paths are the program's strings (native bytes; UTF-8 on Windows, see utf8_path.h).

// Std
#include <string>
#include <string_view>

namespace ortin {

// `path` made absolute against `currentDirectory` (when it is relative) and then
// lexically normal: "." parts dropped, "folder/.." taken out, doubled separators
// joined, ".." above the root dropped; nothing is looked up on disk, so a link on
// the path is not followed ("/a/link/../x" is "/a/x" whatever the link points to).
// A path that ends in a separator, ".", or ".." keeps a final separator: it names a
// folder ("/a/b/." is "/a/b/"); an empty `path` is the current folder with a final
// separator. On Windows the separators become backslashes; a path with a root but
// no drive ("\a") is on the current folder's drive (or its share); a UNC path
// ("\\server\share\a") keeps its server and share, and ".." does not climb above them.
std::string FullPath(std::string_view path, std::string_view currentDirectory);

}  // namespace ortin
