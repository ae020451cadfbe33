// Hostile and damaged archive files through the real window: each is chosen through
// the open dialog, a block command runs the view, the message box is answered, and
// the window shows the message or a sound view. The file itself is never changed.
//
// Runs as an unprivileged user (run_unprivileged.sh): root would open a file that
// has no read or write permission for it.
#include "archive_builder.h"
#include "record_texts.h"
#include "tform_main.h"
#include "window_test_main.h"
#include "window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace ortin;
using namespace ortin::test;

namespace {

const QString kCannotOpen = QStringLiteral("Архив не удается открыть");
const QString kEmptyArchive = QStringLiteral("архив пуст");
const QString kStartCaption = QStringLiteral("Документирование");
constexpr std::int32_t kWriteOffset = 800;  // the newest record in slot 99
constexpr std::size_t kNewestSlot = 99;
constexpr std::size_t kLastSlot = kRingRecords - 1;
constexpr qint64 kGiB = qint64{1} << 30;
constexpr int kReportLines = 996;

QByteArray toBytes(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

QByteArray fullRing(std::int32_t writeOffset = kWriteOffset)
{
    return toBytes(ArchiveBuilder().fillAll().writeOffset(writeOffset).bytes());
}

QStringList cellTexts(const ArchiveRecord& record)
{
    QStringList cells;
    for (const std::string& cell : RecordCellTexts(record))
        cells << QString::fromStdString(cell);
    return cells;
}

QString dateTimeText(const ArchiveRecord& record) { return QString::fromStdString(FormatRecordDateTime(record)); }

// Writes a file by its native name, which need not be valid UTF-8.
bool writeFile(const QByteArray& path, const QByteArray& bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const ssize_t written = ::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return ::close(fd) == 0 && written == bytes.size();
}

// The raw names in a folder, "." and ".." left out.
QList<QByteArray> folderEntries(const QByteArray& folder)
{
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(folder.constData())) {
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A figure of this process from /proc/self/<file>, such as "rchar" of io or
// "VmRSS" of status; -1 if it cannot be read.
qint64 procFigure(const char* file, const QByteArray& name)
{
    QFile proc(QStringLiteral("/proc/self/") + QLatin1String(file));
    if (!proc.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : proc.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// Opens the folder `folder` in the dialog by typing it, waits until the list shows
// `landmark`, notes every name the list shows, then types `name` and presses Enter.
ModalAnswerer::DialogAnswer TypeAfterListing(const QString& folder, const QString& landmark, const QString& name,
                                             QStringList* listed)
{
    return [=](QFileDialog* dialog) {
        auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        if (nameBox == nullptr || list == nullptr) {
            dialog->reject();
            return;
        }
        nameBox->setFocus();
        nameBox->setText(folder);
        QTest::keyClick(nameBox, Qt::Key_Return);
        const auto shown = [list] {
            QStringList names;
            const QAbstractItemModel* model = list->model();
            for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
                names << model->index(row, 0, list->rootIndex()).data().toString();
            return names;
        };
        if (!QTest::qWaitFor([&] { return shown().contains(landmark); }, 10000)) {
            dialog->reject();
            return;
        }
        *listed = shown();
        TypeName(name)(dialog);
    };
}

// What happens to the chosen file before the view.
enum class Setup {
    RemoveAfterChoice,
    ReplaceByArchive,  // another archive renamed over it
    ReplaceByDirectory,
    ReplaceByZeroDevice,  // a link to /dev/zero in its place
    ReplaceByPipe,
};

}  // namespace

Q_DECLARE_METATYPE(Setup)

class TestBadInputs : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileLengths_data();
    void fileLengths();
    void changedAfterChoice_data();
    void changedAfterChoice();
    void notARegularFile_data();
    void notARegularFile();
    void withoutPermission_data();
    void withoutPermission();
    void namesInThePath_data();
    void namesInThePath();
    void nonUtf8Name_cannotOpenAnotherFile();
    void sparseGigabyte_readsOnlyTheArchive();

private:
    template <typename T = QWidget>
    T* w(const char* name) const
    {
        return test::Control<T>(*window_, name);
    }
    QByteArray native(const QString& name) const { return QFile::encodeName(folder_->filePath(name)); }
    QString caption() const { return w<QLabel>("Label1")->text(); }
    // Chooses a name that does not exist through the open dialog (`answer` types it,
    // or TypeName(path)), saying yes when the dialog asks; the boxes that came up.
    QList<BoxSeen> chooseMissing(const QString& path, ModalAnswerer::DialogAnswer answer = {});

    // Presses "Последняя запись"; the text of the one message box it showed, or an
    // empty text when none was shown.
    QString pressNewest();
    // The window as it was before any view: no caption, no table, no time.
    void verifyUntouched();
    // A sound view of the newest block chosen from `path`.
    void verifyView(const QString& path, const QString& edit1, const QStringList& firstRow);
    // The whole-archive report of the chosen file: no box, 996 lines, its caption line.
    void verifyWholeReport(const QString& path);

    std::unique_ptr<QTemporaryDir> folder_;
    WindowFixture<TForm_main> window_;
};

void TestBadInputs::initTestCase()
{
    QVERIFY2(::geteuid() != 0, "must run as an unprivileged user: use run_unprivileged.sh");
}

void TestBadInputs::init()
{
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    QVERIFY(window_.open());
}

void TestBadInputs::cleanup()
{
    window_.close();
    // Whatever a case took away, the folder can be removed again.
    ::chmod(QFile::encodeName(folder_->path()).constData(), 0700);
    folder_.reset();
}

QList<BoxSeen> TestBadInputs::chooseMissing(const QString& path, ModalAnswerer::DialogAnswer answer)
{
    ModalAnswerer answerer;
    answerer.answerByKind(answer ? std::move(answer) : TypeName(path));
    w<QAction>("AOpenFile")->trigger();
    [&] {
        QCOMPARE(answerer.dialogs(), 1);
        QCOMPARE(answerer.unexpected(), 0);
    }();
    QList<BoxSeen> boxes = answerer.takeBoxes();
    for (const BoxSeen& box : boxes)
        [&] { QCOMPARE(box.Buttons, (QStringList{"&Да", "&Нет"})); }();
    return boxes;
}

QString TestBadInputs::pressNewest()
{
    BoxSeen seen;
    ModalAnswerer script({AnswerMessageBox(&seen)});
    QTest::mouseClick(w<QPushButton>("Button8"), Qt::LeftButton);
    [&] { QCOMPARE(script.unexpected(), 0); }();
    return seen.Text;
}

void TestBadInputs::verifyUntouched()
{
    QCOMPARE(caption(), kStartCaption);
    QCOMPARE(w<QLineEdit>("Edit1")->text(), QString());
    QCOMPARE(window_->viewState().RowsShown, 0);
    QCOMPARE(TableHeader(*window_), QStringList(4, QString()));
    QCOMPARE(TableRow(*window_, 0), QStringList(4, QString()));
    QVERIFY(!w("Button5")->isEnabled());
    QVERIFY(!w("Button6")->isEnabled());
    const ViewState& state = window_->viewState();
    QVERIFY(!state.StepBack && !state.StepForward && !state.EntryFilterMode && !state.DateSearchPending);
}

void TestBadInputs::verifyView(const QString& path, const QString& edit1, const QStringList& firstRow)
{
    QCOMPARE(caption(), QStringLiteral("Архив: файл ") + path);
    QCOMPARE(w<QLineEdit>("Edit1")->text(), edit1);
    QCOMPARE(window_->viewState().RowsShown, 16);
    QCOMPARE(w<QTableWidget>("StringGrid1")->rowCount(), 16);
    QCOMPARE(TableHeader(*window_), kTableHeaderTexts);
    QCOMPARE(TableRow(*window_, 0), firstRow);
    QVERIFY(w("Button5")->isEnabled());
    QVERIFY(w("Button6")->isEnabled());
}

void TestBadInputs::verifyWholeReport(const QString& path)
{
    w<QAction>("APrint")->trigger();
    ModalAnswerer script;
    QTest::mouseClick(w<QPushButton>("But3"), Qt::LeftButton);
    QCOMPARE(script.unexpected(), 0);
    const QStringList lines = w<QPlainTextEdit>("RichEdit1")->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), kReportLines);
    QCOMPARE(lines.first(), QStringLiteral("Архив: файл ") + path);
    QCOMPARE(lines.at(3), kReportHeaderLineText);
}

// Files of every length around the archive's own: short ones read as zero bytes
// past their end, longer ones are read only up to the write position.
void TestBadInputs::fileLengths_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("edit1");
    QTest::addColumn<QStringList>("firstRow");

    const QByteArray ring = fullRing();
    const QStringList blankRow(4, QString());
    const QString noTime = QStringLiteral("00:00:00 00.00.00");
    ArchiveRecord lastWithoutYear = SlotRecord(kLastSlot);
    lastWithoutYear.Year = 0;

    QTest::newRow("empty file") << QByteArray() << QString() << noTime << blankRow;
    QTest::newRow("1 byte") << QByteArray(1, '\xff') << QString() << noTime << blankRow;
    QTest::newRow("7,935 bytes: the last year byte missing")
        << ring.left(7935) << QString() << dateTimeText(lastWithoutYear) << cellTexts(lastWithoutYear);
    QTest::newRow("7,936 bytes: the ring alone, newest in the last slot")
        << ring.left(7936) << QString() << dateTimeText(SlotRecord(kLastSlot)) << cellTexts(SlotRecord(kLastSlot));
    QTest::newRow("7,939 bytes: write position 800 in three bytes")
        << ring.left(7939) << QString() << dateTimeText(SlotRecord(kNewestSlot)) << cellTexts(SlotRecord(kNewestSlot));
    QTest::newRow("7,939 bytes: FF 00 00 is the empty marker")
        << fullRing(255).left(7939) << kEmptyArchive << QString() << QStringList();
    QTest::newRow("7,940 bytes") << ring << QString() << dateTimeText(SlotRecord(kNewestSlot))
                                 << cellTexts(SlotRecord(kNewestSlot));
    QTest::newRow("7,940 bytes and 4 KiB of FF after them")
        << ring + QByteArray(4096, '\xff') << QString() << dateTimeText(SlotRecord(kNewestSlot))
        << cellTexts(SlotRecord(kNewestSlot));
}

void TestBadInputs::fileLengths()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    QFETCH(QString, edit1);
    QFETCH(QStringList, firstRow);

    const QString path = folder_->filePath(QStringLiteral("arhiv1.dat"));
    QVERIFY(writeFile(QFile::encodeName(path), content));
    const FileSnapshot before = SnapshotFile(QFile::encodeName(path));

    QVERIFY(ChooseArchive(*window_, path));
    QCOMPARE(pressNewest(), message);
    if (message.isEmpty())
        verifyView(path, edit1, firstRow);
    else
        verifyUntouched();
    QVERIFY(SnapshotFile(QFile::encodeName(path)) == before);
}

// Every view reads the file afresh: what it finds at that moment decides.
void TestBadInputs::changedAfterChoice_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("message");
    QTest::newRow("removed") << Setup::RemoveAfterChoice << kCannotOpen;
    QTest::newRow("replaced by another archive") << Setup::ReplaceByArchive << QString();
    QTest::newRow("replaced by a directory") << Setup::ReplaceByDirectory << kCannotOpen;
    QTest::newRow("replaced by a link to /dev/zero") << Setup::ReplaceByZeroDevice << kCannotOpen;
    QTest::newRow("replaced by a named pipe") << Setup::ReplaceByPipe << kCannotOpen;
}

void TestBadInputs::changedAfterChoice()
{
    QFETCH(Setup, setup);
    QFETCH(QString, message);

    const QString path = folder_->filePath(QStringLiteral("arhiv1.dat"));
    const QByteArray nativePath = QFile::encodeName(path);
    QVERIFY(writeFile(nativePath, fullRing()));
    QVERIFY(ChooseArchive(*window_, path));

    // The newest record of the replacing archive lies in slot 9.
    constexpr std::int32_t kOtherWriteOffset = 80;
    const QByteArray other = native(QStringLiteral("other.dat"));
    QVERIFY(writeFile(other, fullRing(kOtherWriteOffset)));
    QVERIFY(::unlink(nativePath.constData()) == 0);
    switch (setup) {
    case Setup::RemoveAfterChoice:
        break;
    case Setup::ReplaceByArchive:
        QVERIFY(::rename(other.constData(), nativePath.constData()) == 0);
        break;
    case Setup::ReplaceByDirectory:
        QVERIFY(::mkdir(nativePath.constData(), 0700) == 0);
        break;
    case Setup::ReplaceByZeroDevice:
        QVERIFY(::symlink("/dev/zero", nativePath.constData()) == 0);
        break;
    case Setup::ReplaceByPipe:
        QVERIFY(::mkfifo(nativePath.constData(), 0600) == 0);
        break;
    }
    const FileSnapshot before = SnapshotFile(nativePath);

    QCOMPARE(pressNewest(), message);
    if (message.isEmpty())
        verifyView(path, dateTimeText(SlotRecord(9)), cellTexts(SlotRecord(9)));
    else
        verifyUntouched();
    QVERIFY(SnapshotFile(nativePath) == before);
}

// Names that the dialog accepts but that are no archive file: the view refuses them
// at once, without waiting for a writer or reading a device.
void TestBadInputs::notARegularFile_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("named pipe") << "pipe.dat" << "pipe.dat";
    QTest::newRow("link to /dev/zero") << "zero.dat" << "zero.dat";
    QTest::newRow("link to /dev/null") << "null.dat" << "null.dat";
    QTest::newRow("link to /dev/tty") << "tty.dat" << "tty.dat";
    // The device's own name has no extension: ".dat" is appended.
    QTest::newRow("/dev/zero itself") << "/dev/zero" << "/dev/zero.dat";
    QTest::newRow("/dev/null itself") << "/dev/null" << "/dev/null.dat";
}

void TestBadInputs::notARegularFile()
{
    QFETCH(QString, typed);
    QFETCH(QString, chosen);

    QVERIFY(::mkfifo(native(QStringLiteral("pipe.dat")).constData(), 0600) == 0);
    QVERIFY(::symlink("/dev/zero", native(QStringLiteral("zero.dat")).constData()) == 0);
    QVERIFY(::symlink("/dev/null", native(QStringLiteral("null.dat")).constData()) == 0);
    QVERIFY(::symlink("/dev/tty", native(QStringLiteral("tty.dat")).constData()) == 0);
    const QString typedPath = QDir::isAbsolutePath(typed) ? typed : folder_->filePath(typed);
    const QString chosenPath = QDir::isAbsolutePath(chosen) ? chosen : folder_->filePath(chosen);
    const FileSnapshot before = SnapshotFile(QFile::encodeName(typedPath));

    if (chosen == typed) {
        QVERIFY(ChooseArchive(*window_, typedPath));
    } else {
        // The dialog adds the extension itself and asks about the missing name.
        QCOMPARE(chooseMissing(typedPath).size(), 1);
    }
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(window_->viewState().ArchiveFileName)), chosenPath);
    QCOMPARE(pressNewest(), kCannotOpen);
    verifyUntouched();
    QVERIFY(SnapshotFile(QFile::encodeName(typedPath)) == before);
    if (chosen != typed)
        QVERIFY(!QFileInfo::exists(chosenPath));  // nothing was created for the name
}

void TestBadInputs::withoutPermission_data()
{
    QTest::addColumn<mode_t>("fileMode");
    QTest::addColumn<mode_t>("folderMode");
    QTest::newRow("no read permission") << mode_t{0200} << mode_t{0700};
    QTest::newRow("no write permission") << mode_t{0400} << mode_t{0700};
    QTest::newRow("no permission at all") << mode_t{0000} << mode_t{0700};
    QTest::newRow("folder not searchable") << mode_t{0600} << mode_t{0600};
}

void TestBadInputs::withoutPermission()
{
    QFETCH(mode_t, fileMode);
    QFETCH(mode_t, folderMode);

    const QString path = folder_->filePath(QStringLiteral("arhiv1.dat"));
    const QByteArray nativePath = QFile::encodeName(path);
    const QByteArray nativeFolder = QFile::encodeName(folder_->path());
    QVERIFY(writeFile(nativePath, fullRing()));
    QVERIFY(ChooseArchive(*window_, path));
    const FileSnapshot before = SnapshotFile(nativePath);

    QVERIFY(::chmod(nativePath.constData(), fileMode) == 0);
    QVERIFY(::chmod(nativeFolder.constData(), folderMode) == 0);
    QCOMPARE(pressNewest(), kCannotOpen);
    verifyUntouched();

    // With its permissions back, the same file opens: the refusal was theirs.
    QVERIFY(::chmod(nativeFolder.constData(), 0700) == 0);
    QVERIFY(::chmod(nativePath.constData(), 0600) == 0);
    FileSnapshot after = SnapshotFile(nativePath);
    after.Mode = before.Mode;
    QVERIFY(after == before);
    QCOMPARE(pressNewest(), QString());
    verifyView(path, dateTimeText(SlotRecord(kNewestSlot)), cellTexts(SlotRecord(kNewestSlot)));
}

// The path goes from the dialog through the view state to the loader, the caption
// and the report as it is: Cyrillic letters and blanks anywhere in it.
void TestBadInputs::namesInThePath_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("file");
    QTest::newRow("Cyrillic") << "Архивы ОРТИН-4" << "архив №1.dat" << "архив №1.dat";
    QTest::newRow("Cyrillic name, .dat appended") << "объект" << "Журнал событий" << "Журнал событий.dat";
    QTest::newRow("blanks inside and before the extension") << "two  blanks" << "a  b .dat" << "a  b .dat";
    QTest::newRow("folder ending in a blank") << "folder " << "arhiv1.dat" << "arhiv1.dat";
    QTest::newRow("full stop in the folder, quote and semicolon") << "ё.2018 (копия)" << "арх'ив;1.dat"
                                                                  << "арх'ив;1.dat";
}

void TestBadInputs::namesInThePath()
{
    QFETCH(QString, folder);
    QFETCH(QString, typed);
    QFETCH(QString, file);

    QVERIFY(QDir(folder_->path()).mkpath(folder));
    const QString path = folder_->filePath(folder + QLatin1Char('/') + file);
    QVERIFY(writeFile(QFile::encodeName(path), fullRing()));
    const FileSnapshot before = SnapshotFile(QFile::encodeName(path));

    QVERIFY(ChooseArchive(*window_, folder_->filePath(folder + QLatin1Char('/') + typed)));
    QCOMPARE(QByteArray::fromStdString(window_->viewState().ArchiveFileName), QFile::encodeName(path));
    QCOMPARE(pressNewest(), QString());
    verifyView(path, dateTimeText(SlotRecord(kNewestSlot)), cellTexts(SlotRecord(kNewestSlot)));
    verifyWholeReport(path);
    QVERIFY(SnapshotFile(QFile::encodeName(path)) == before);
}

// A name that is not UTF-8 cannot pass Qt's file dialog: the dialog does not list
// it, and the nearest a user can type (its bad bytes as replacement characters)
// names another, missing file. The program must then refuse, and neither open
// nor create anything.
void TestBadInputs::nonUtf8Name_cannotOpenAnotherFile()
{
    const QByteArray folder = QFile::encodeName(folder_->path());
    const QByteArray rawName("arhiv\xff\xfe-1251-\xe0\xf0\xf5\xe8\xe2.dat");  // "архив" in code page 1251
    const QByteArray rawPath = folder + '/' + rawName;
    QVERIFY(writeFile(rawPath, fullRing()));
    QVERIFY(writeFile(folder + "/visible.dat", fullRing()));
    const FileSnapshot before = SnapshotFile(rawPath);
    const QString typedPath = QFile::decodeName(rawPath);
    QVERIFY(typedPath.contains(QChar::ReplacementCharacter));

    QStringList listed;
    const QList<BoxSeen> boxes =
        chooseMissing(typedPath, TypeAfterListing(folder_->path(), QStringLiteral("visible.dat"), typedPath, &listed));
    QCOMPARE(boxes.size(), 1);
    const BoxSeen& question = boxes.first();
    QCOMPARE(listed, QStringList{"visible.dat"});
    // The dialog itself says that the typed name does not exist.
    QVERIFY2(question.Text.startsWith(QFileInfo(typedPath).fileName()), qPrintable(question.Text));
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(window_->viewState().ArchiveFileName)), typedPath);
    QVERIFY(QByteArray::fromStdString(window_->viewState().ArchiveFileName) != rawPath);

    QCOMPARE(pressNewest(), kCannotOpen);
    verifyUntouched();
    QCOMPARE(folderEntries(folder), (QList<QByteArray>{rawName, "visible.dat"}));
    QVERIFY(SnapshotFile(rawPath) == before);
}

// A file of 1 GiB, sparse, whose first 7,940 bytes are an archive: every view reads
// those bytes and no more, so the whole-archive report (63 views) reads well under
// a megabyte and the process does not grow.
void TestBadInputs::sparseGigabyte_readsOnlyTheArchive()
{
    const QString small = folder_->filePath(QStringLiteral("small.dat"));
    const QString large = folder_->filePath(QStringLiteral("large.dat"));
    QVERIFY(writeFile(QFile::encodeName(small), fullRing()));
    QVERIFY(writeFile(QFile::encodeName(large), fullRing()));
    QVERIFY(::truncate(QFile::encodeName(large).constData(), kGiB) == 0);
    const FileSnapshot before = SnapshotFile(QFile::encodeName(large));
    QCOMPARE(qint64{before.Size}, kGiB);

    // The same commands on an archive of its own length first, so that the window
    // has made its tables and report once and their memory is not counted below.
    QVERIFY(ChooseArchive(*window_, small));
    QCOMPARE(pressNewest(), QString());
    verifyWholeReport(small);
    const qint64 rssReference = procFigure("status", "VmRSS");
    const qint64 readReference = procFigure("io", "rchar");
    QCOMPARE(pressNewest(), QString());
    verifyWholeReport(small);
    const qint64 referenceRead = procFigure("io", "rchar") - readReference;
    const qint64 referenceGrowth = procFigure("status", "VmRSS") - rssReference;
    QVERIFY2(rssReference > 0 && readReference >= 0, "/proc/self cannot be read");

    QVERIFY(ChooseArchive(*window_, large));
    const qint64 rssBefore = procFigure("status", "VmRSS");
    const qint64 readBefore = procFigure("io", "rchar");
    QCOMPARE(pressNewest(), QString());
    verifyView(large, dateTimeText(SlotRecord(kNewestSlot)), cellTexts(SlotRecord(kNewestSlot)));
    verifyWholeReport(large);
    const qint64 read = procFigure("io", "rchar") - readBefore;
    const qint64 growthKiB = procFigure("status", "VmRSS") - rssBefore;

    // 64 views of 7,940 bytes are about 500 KB; one view of the whole file 1 GiB.
    constexpr qint64 kReadBound = 4 * 1024 * 1024;
    QVERIFY2(read < referenceRead + kReadBound,
             qPrintable(QStringLiteral("read %1 bytes (reference %2)").arg(read).arg(referenceRead)));
    constexpr qint64 kGrowthBoundKiB = 16 * 1024;
    QVERIFY2(growthKiB < std::max<qint64>(referenceGrowth, 0) + kGrowthBoundKiB,
             qPrintable(QStringLiteral("grew by %1 KiB (reference %2 KiB)").arg(growthKiB).arg(referenceGrowth)));
    QVERIFY(SnapshotFile(QFile::encodeName(large)) == before);
}

ORTIN_WINDOW_TEST_MAIN(TestBadInputs)
#include "tst_bad_inputs.moc"
