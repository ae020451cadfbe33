#pragma once
// The rule of the archive file choice, applied to whatever name the open dialog
// returns. Plain: paths are native bytes.

#include <optional>
#include <string>
#include <string_view>

namespace ortin {

inline constexpr std::string_view kArchiveExtension = ".dat";

// The extension of `path`: from its last full stop to the end, the full stop
// included, when that full stop lies in the last path element; otherwise empty.
// "/a/arhiv1.dat" -> ".dat", "/a/arhiv1." -> ".", "/a/arhiv.2018/a1" -> "".
std::string FileExtension(std::string_view path);

struct FileChoice {
    enum class Kind {
        Chosen,          // the name ends in ".dat" (as returned, or with ".dat" appended)
        WrongExtension,  // warn and show the dialog again
        Cancelled,       // "Файл архива не выбран"; no file chosen
    };
    Kind Outcome = Kind::Cancelled;
    // The new ArchiveFileName: the chosen name; the rejected name itself while the
    // user is asked again; empty when cancelled.
    std::string FileName;
};

// The decision for one answer of the dialog: the returned path, or none if cancelled.
// ".dat" must match with letter case; an empty extension gets ".dat" appended; any
// other extension (".DAT", ".txt", a lone ".") is wrong.
FileChoice DecideFileChoice(const std::optional<std::string>& returnedPath);

}  // namespace ortin
