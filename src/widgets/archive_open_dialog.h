#pragma once
// The open dialog of the archive file choice: Qt's own file dialog with two filters,
// the default extension "dat", its listing's sizes, types and dates in the default
// locale (Russian) like its texts, and a question before it accepts a name that does
// not exist (it creates nothing). Leaves the current directory unchanged.

#include <QFileDialog>

#include <optional>

namespace ortin {

class ArchiveOpenDialog : public QFileDialog {
    Q_OBJECT

public:
    ArchiveOpenDialog(QWidget* parent, const QString& startDirectory);

    // Shows the dialog modally: the full path chosen, or none when cancelled.
    std::optional<QString> choose();

    void accept() override;
};

// Lists `dialog`'s files with their sizes, types and dates in the default locale
// (Russian), as its own texts are: Qt's file system model writes them in the system's
// locale and calls a folder "Folder" in any language. For any of the program's file
// dialogs (Qt's own widgets, not the desktop's).
void ListFilesInDefaultLocale(QFileDialog& dialog);

inline constexpr const char* kOpenDialogTitle = "Выбор файла архива";
inline constexpr const char* kDatFilter = "Файлы типа .dat (*.dat)";
inline constexpr const char* kAllFilesFilter = "Все файлы (*)";

}  // namespace ortin
