#include "archive_open_dialog.h"

#include <QFileInfo>
#include <QMessageBox>

namespace ortin {

ArchiveOpenDialog::ArchiveOpenDialog(QWidget* parent, const QString& startDirectory)
    : QFileDialog(parent, QString::fromUtf8(kOpenDialogTitle), startDirectory)
{
    setObjectName(QStringLiteral("DialOpenFile"));
    // Qt's own widgets rather than the desktop's dialog: the same on every desktop.
    setOption(QFileDialog::DontUseNativeDialog, true);
    // The filters read "Файлы типа .dat" and "Все файлы"; the patterns stay hidden.
    setOption(QFileDialog::HideNameFilterDetails, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    // Any name may be typed; a missing one is asked about in accept().
    setFileMode(QFileDialog::AnyFile);
    setNameFilters({QString::fromUtf8(kDatFilter), QString::fromUtf8(kAllFilesFilter)});
    selectNameFilter(QString::fromUtf8(kDatFilter));
    setDefaultSuffix(QStringLiteral("dat"));
    setSizeGripEnabled(true);
}

std::optional<QString> ArchiveOpenDialog::choose()
{
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return files.first();
}

void ArchiveOpenDialog::accept()
{
    const QStringList files = selectedFiles();
    if (!files.isEmpty()) {
        const QFileInfo info(files.first());
        if (!info.exists()) {
            const auto answer = QMessageBox::question(
                this, windowTitle(),
                QStringLiteral("%1\n%2").arg(info.fileName(), QString::fromUtf8("Этот файл не существует.\nСоздать файл?")),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes)
                return;
        }
    }
    QFileDialog::accept();
}

}  // namespace ortin
