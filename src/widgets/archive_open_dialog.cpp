#include "archive_open_dialog.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>

namespace ortin {

namespace {

// The columns of Qt's file system model.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

// The dialog's listing in the default locale (Russian, see Application): Qt's file
// system model writes sizes and dates in the system's locale and calls a folder
// "Folder" in any language. Everything else is the model's own.
class ListingInDefaultLocale : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex file = mapToSource(index);
        switch (index.column()) {
        case kSizeColumn:
            return files->isDir(file) ? QString() : QLocale().formattedDataSize(files->size(file));
        case kTypeColumn:
            if (files->isDir(file))
                return QStringLiteral("Папка");
            break;
        case kDateColumn:
            return QLocale().toString(files->lastModified(file), QLocale::ShortFormat);
        default:
            break;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

}  // namespace

void ListFilesInDefaultLocale(QFileDialog& dialog)
{
    dialog.setProxyModel(new ListingInDefaultLocale(&dialog));
}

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
    ListFilesInDefaultLocale(*this);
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
