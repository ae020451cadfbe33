// The main window: the archive file named on the command line.
#include "tform_main.h"

#include "message_boxes.h"
#include "start_arguments.h"
#include "utf8_path.h"

#include <filesystem>
#include <system_error>

namespace ortin {

void TForm_main::ChooseStartFile(const std::string& path)
{
    // Only the name is looked at: whether it is a folder, not what it holds.
    std::error_code ignored;
    const bool isDirectory = std::filesystem::is_directory(PathFromUtf8(path), ignored);
    const std::string currentDirectory = Utf8OfPath(std::filesystem::current_path(ignored));
    const FileChoice choice = DecideStartFile(path, currentDirectory, isDirectory);
    if (choice.Outcome == FileChoice::Kind::Chosen) {
        state_.ArchiveFileName = choice.FileName;
        return;
    }
    state_.ArchiveFileName.clear();
    ShowFileNameWarning();
}

void ShowStartWindow(TForm_main& window, const std::optional<std::string>& file)
{
    window.show();
    if (file)
        window.ChooseStartFile(*file);
}

}  // namespace ortin
