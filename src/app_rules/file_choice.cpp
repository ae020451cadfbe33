/*
 * Sorts a dialog's answer into chosen, wrong extension or cancelled by looking at the text of the
 * path alone; the disk is not consulted.
 */
#include "file_choice.h"

namespace ortin {

std::string FileExtension(std::string_view path)
{
    const auto dot = path.find_last_of('.');
    if (dot == std::string_view::npos)
        return {};
    const auto separator = path.find_last_of('/');
    if (separator != std::string_view::npos && separator > dot)
        return {};
    return std::string(path.substr(dot));
}

FileChoice DecideFileChoice(const std::optional<std::string>& returnedPath)
{
    FileChoice choice;
    // The untouched choice still has its default outcome, Cancelled, and an empty name.
    if (!returnedPath)
        return choice;
    choice.FileName = *returnedPath;
    const std::string extension = FileExtension(*returnedPath);
    if (extension == kArchiveExtension) {
        choice.Outcome = FileChoice::Kind::Chosen;
    } else if (extension.empty()) {
        // "/a/a1" becomes "/a/a1.dat"; a lone "." counts as an extension and does not get here.
        choice.FileName += kArchiveExtension;
        choice.Outcome = FileChoice::Kind::Chosen;
    } else {
        choice.Outcome = FileChoice::Kind::WrongExtension;
    }
    return choice;
}

}  // namespace ortin
