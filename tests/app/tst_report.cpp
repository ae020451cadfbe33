// The report panel on the real window: F4, the one-table report and the whole archive.
#include "archive_builder.h"
#include "record_texts.h"
#include "tform_main.h"
#include "window_test_main.h"
#include "window_test_support.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <filesystem>
#include <memory>

namespace ortin {

namespace {

using test::AnswerMessageBox;
using test::ArchiveBuilder;
using test::BoxSeen;
using test::Control;
using test::kReportHeaderLineText;
using test::ModalAnswerer;
using test::SlotRecord;
using test::TempArchiveFile;

// What lineOf() gives for four empty cells: three separators of two tabs each. It stands both for
// a blank record and for the header line before any view.
const QString kSixTabs = QStringLiteral("\t\t\t\t\t\t");

// Newest record in slot 299; slots 500..503 never written, so the ring holds blank records.
constexpr std::size_t kNewestSlot = 299;
// In a full ring the slot after the newest holds the oldest record, so a report of all records
// starts at 299, runs down to 0, wraps to 991 and ends at 300.
constexpr std::size_t kOldestSlot = 300;

std::vector<std::uint8_t> testArchive()
{
    // The order matters: fillAll() writes every slot, and only then are four of them overwritten
    // with empty records.
    ArchiveBuilder builder;
    builder.fillAll();
    for (std::size_t slot = 500; slot < 504; ++slot)
        builder.slot(slot, ArchiveRecord{});
    // The offset counts bytes, 8 to a record, and points just past the newest one: 8 * 300 = 2400.
    return builder.writeOffset(static_cast<std::int32_t>(8 * (kNewestSlot + 1))).bytes();
}

// The expected report line of a record. It joins the same cell texts that cellsOf() compares with
// a table row, so report and table are held to one source.
QString lineOf(const ArchiveRecord& record)
{
    const RecordCells c = RecordCellTexts(record);
    return QString::fromStdString(c[0] + "\t\t" + c[1] + "\t\t" + c[2] + "\t\t" + c[3]);
}

QStringList cellsOf(const ArchiveRecord& record)
{
    QStringList cells;
    for (const auto& text : RecordCellTexts(record))
        cells << QString::fromStdString(text);
    return cells;
}

// The slots of entry 7 (slot % 192 == 6), newest first from slot 299.
const std::vector<std::size_t> kEntry7Slots{198, 6, 966, 774, 582, 390};

// The slot `steps` records older than the newest. The ring size is added before subtracting
// because the type is unsigned: steps 299 gives 992 % 992 = 0, steps 300 gives 991, and steps 991
// gives 300.
std::size_t slotBack(std::size_t steps) { return (kNewestSlot + kRingRecords - steps) % kRingRecords; }

}  // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so every case
// starts with a new window and an intact archive file. The window does not know the file until a
// test chooses it, which lets some cases run without an archive.
class TestReport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void printCommandShowsThePanel_data();
    void printCommandShowsThePanel();
    void tableReportBeforeAnyView();
    void tableReportAfterBlockView();
    void tableReportAfterEntrySelection();
    void wholeArchive();
    void wholeArchiveDropsEntrySelection();
    void wholeArchiveWithoutFile();
    void wholeArchiveFileRemoved();

private:
    // T is not always a widget: the menu case looks up a QAction by the same route.
    template <typename T>
    T* widget(const char* name) const
    {
        return Control<T>(*window_, name);
    }
    void click(const char* button) { QTest::mouseClick(widget<QPushButton>(button), Qt::LeftButton); }
    // Sends F4 to the window itself; printCommandShowsThePanel() covers the key arriving through a
    // focused control.
    void showPanel() { QTest::keyClick(window_.get(), Qt::Key_F4); }
    void selectEntry(Qt::Key digit);
    QStringList reportLines() const;
    QString reportText() const { return widget<QPlainTextEdit>("RichEdit1")->toPlainText(); }

    std::unique_ptr<TempArchiveFile> file_;
    test::WindowFixture<TForm_main> window_;
};

void TestReport::init()
{
    file_ = std::make_unique<TempArchiveFile>(testArchive());
    QVERIFY(window_.open());
}

void TestReport::cleanup()
{
    // The reverse of init(): the window is closed while the archive object still exists.
    window_.close();
    file_.reset();
}

// Reads the report box paragraph by paragraph, so blank lines count and the tests can address
// lines by index. An empty box still gives one empty string, since a text document has at least
// one block.
QStringList TestReport::reportLines() const
{
    const QTextDocument* document = widget<QPlainTextEdit>("RichEdit1")->document();
    QStringList lines;
    for (int n = 0; n < document->blockCount(); ++n)
        lines << document->findBlockByNumber(n).text();
    return lines;
}

// The texts must match the comparisons in the test exactly. One that matches none of them falls
// through to the menu action, and the case would pass without trying its own route.
void TestReport::printCommandShowsThePanel_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("F4 from the table") << QStringLiteral("F4 table");
    QTest::newRow("F4 from the report box") << QStringLiteral("F4 report box");
    QTest::newRow("tool button") << QStringLiteral("tool button");
    QTest::newRow("menu entry") << QStringLiteral("menu entry");
}

// The panel shows, and a second command leaves it shown.
void TestReport::printCommandShowsThePanel()
{
    QFETCH(QString, how);
    auto* panel = widget<QGroupBox>("GroupBoxPrint");
    QVERIFY(!panel->isVisible());
    const auto command = [&] {
        if (how == QLatin1String("F4 table")) {
            // The focus is set first and the key goes to whichever control then has it, so the
            // command has to work although that control sees F4 before the window does.
            widget<QWidget>("StringGrid1")->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        } else if (how == QLatin1String("F4 report box")) {
            widget<QWidget>("RichEdit1")->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        } else if (how == QLatin1String("tool button")) {
            QTest::mouseClick(widget<QWidget>("ToolButton6"), Qt::LeftButton);
        } else {
            widget<QAction>("PrintF")->trigger();
        }
    };
    command();
    QVERIFY(panel->isVisible());
    command();
    QVERIFY(panel->isVisible());
}

void TestReport::tableReportBeforeAnyView()
{
    showPanel();
    click("But1");
    // Without a view the report still has its four leading lines: the caption, two blank ones and
    // a header line, here with empty column titles.
    QCOMPARE(reportLines(), (QStringList{QStringLiteral("Документирование"), QString(), QString(), kSixTabs}));
}

void TestReport::tableReportAfterBlockView()
{
    QVERIFY(test::ChooseArchive(*window_, QString::fromStdString(file_->pathString())));
    click("Button8");
    showPanel();
    click("But1");

    const QStringList lines = reportLines();
    // Four leading lines and one for each table row; rows 0 to 15 are slots 299 down to 284.
    QCOMPARE(lines.size(), 4 + 16);
    QCOMPARE(lines[0], QStringLiteral("Архив: файл ") + QString::fromStdString(file_->pathString()));
    QCOMPARE(lines[1], QString());
    QCOMPARE(lines[2], QString());
    QCOMPARE(lines[3], kReportHeaderLineText);
    for (int row = 0; row < 16; ++row)
        QCOMPARE(lines[4 + row], lineOf(SlotRecord(kNewestSlot - static_cast<std::size_t>(row))));
    // Event names keep their trailing blanks before the two tabs.
    QVERIFY(lines[4].contains(QStringLiteral(" \t\t")));
    // The one-table report changes nothing of the view.
    QCOMPARE(window_->viewState().RowsShown, 16);
    QCOMPARE(test::TableRow(*window_, 0), cellsOf(SlotRecord(kNewestSlot)));
}

// "Выбор по № входа", the number typed into its box and Enter, as a user does.
void TestReport::selectEntry(Qt::Key digit)
{
    // Back from the file dialog: the offscreen platform does not hand the activation back.
    QVERIFY(window_.activate());
    click("Button7");
    auto* box = widget<QLineEdit>("EditNVh");
    // Focus can arrive through the event loop, so this waits for it instead of checking once.
    QTRY_VERIFY(box->hasFocus());
    // Moves the caret to the end and drops any selection, so that Backspace removes the old text
    // one character at a time and the digit typed next stands alone.
    box->end(false);
    while (!box->text().isEmpty())
        QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, digit);
    QTest::keyClick(box, Qt::Key_Return);
}

void TestReport::tableReportAfterEntrySelection()
{
    const QString path = QString::fromStdString(file_->pathString());
    QVERIFY(test::ChooseArchive(*window_, path));
    selectEntry(Qt::Key_7);
    // Waiting for the six rows makes sure the selection has run before the report copies the
    // table.
    QTRY_COMPARE(window_->viewState().RowsShown, static_cast<int>(kEntry7Slots.size()));
    showPanel();
    click("But1");

    const QStringList lines = reportLines();
    QCOMPARE(lines.size(), 4 + static_cast<int>(kEntry7Slots.size()));
    QCOMPARE(lines[0], QStringLiteral("Архив: файл ") + path + QStringLiteral(" вход № 7"));
    QCOMPARE(lines[3], kReportHeaderLineText);
    for (std::size_t i = 0; i < kEntry7Slots.size(); ++i)
        QCOMPARE(lines[static_cast<int>(4 + i)], lineOf(SlotRecord(kEntry7Slots[i])));
}

void TestReport::wholeArchive()
{
    const QString path = QString::fromStdString(file_->pathString());
    QVERIFY(test::ChooseArchive(*window_, path));
    // No view has run yet, so the block button is still disabled. The check after the report can
    // then show that the whole-archive command enabled it.
    QVERIFY(!widget<QPushButton>("Button6")->isEnabled());
    showPanel();
    click("But3");

    const QStringList lines = reportLines();
    // 4 leading lines and 992 ring records; the blank records are reported too, not skipped.
    QCOMPARE(lines.size(), 996);
    QCOMPARE(lines[0], QStringLiteral("Архив: файл ") + path);  // the caption of the first view
    QCOMPARE(lines[1], QString());
    QCOMPARE(lines[2], QString());
    QCOMPARE(lines[3], kReportHeaderLineText);
    QCOMPARE(lines[4], lineOf(SlotRecord(kNewestSlot)));
    QCOMPARE(lines[995], lineOf(SlotRecord(kOldestSlot)));
    for (std::size_t back = 0; back < kRingRecords; ++back) {
        const std::size_t slot = slotBack(back);
        const QString expected = slot >= 500 && slot < 504 ? kSixTabs : lineOf(SlotRecord(slot));
        QCOMPARE(lines[static_cast<int>(4 + back)], expected);
    }

    // The table shows the newest block again, with the last step view's caption, and
    // "<<  к началу" goes on with the second block.
    QCOMPARE(window_->viewState().RowsShown, 16);
    QCOMPARE(test::TableRow(*window_, 0), cellsOf(SlotRecord(kNewestSlot)));
    QCOMPARE(test::TableRow(*window_, 15), cellsOf(SlotRecord(kNewestSlot - 15)));
    QCOMPARE(widget<QLabel>("Label1")->text(),
             QStringLiteral("Архив: файл ") + path + QStringLiteral("  время: ")
                 + QString::fromStdString(FormatRecordDateTime(SlotRecord(kNewestSlot))));
    QVERIFY(widget<QPushButton>("Button6")->isEnabled());
    click("Button6");
    // The second block starts 16 records back, at slot 283. A view position left at the end of the
    // ring by the report would show other records here.
    QCOMPARE(test::TableRow(*window_, 0), cellsOf(SlotRecord(kNewestSlot - 16)));
}

// The selection on the screen is dropped: all records, then the newest block, and the
// block buttons that the entry command disabled work again.
void TestReport::wholeArchiveDropsEntrySelection()
{
    QVERIFY(test::ChooseArchive(*window_, QString::fromStdString(file_->pathString())));
    // This view enables the block buttons, so finding Button6 disabled below is the effect of the
    // entry command and not the initial state.
    click("Button8");
    selectEntry(Qt::Key_7);
    QTRY_COMPARE(window_->viewState().RowsShown, static_cast<int>(kEntry7Slots.size()));
    QVERIFY(!widget<QPushButton>("Button6")->isEnabled());
    showPanel();
    click("But3");

    const QStringList lines = reportLines();
    QCOMPARE(lines.size(), 996);
    QCOMPARE(lines[4], lineOf(SlotRecord(kNewestSlot)));
    QCOMPARE(lines[995], lineOf(SlotRecord(kOldestSlot)));
    QCOMPARE(window_->viewState().RowsShown, 16);
    QVERIFY(!window_->viewState().EntryFilterMode);
    QCOMPARE(widget<QTableWidget>("StringGrid1")->rowCount(), 16);
    QCOMPARE(test::TableRow(*window_, 0), cellsOf(SlotRecord(kNewestSlot)));
    QVERIFY(widget<QPushButton>("Button6")->isEnabled());
    QVERIFY(widget<QPushButton>("Button5")->isEnabled());
}

void TestReport::wholeArchiveWithoutFile()
{
    showPanel();
    // Puts a known text into the report box first; with an empty box the comparison at the end
    // could not tell "left alone" from "cleared".
    click("But1");
    const QString before = reportText();

    BoxSeen seen;
    // The answerer has to exist before the click, because a modal box would otherwise hold up the
    // click with nobody to close it. unexpected() being 0 then shows that no further box came.
    ModalAnswerer script({AnswerMessageBox(&seen)});
    click("But3");
    QTRY_VERIFY(script.finished());
    QCOMPARE(seen.Text, QStringLiteral("Не задано имя файла архива"));
    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(reportText(), before);
    QCOMPARE(widget<QLabel>("Label1")->text(), QStringLiteral("Документирование"));
}

// A view that fails gives its message once and leaves the report box as it was.
void TestReport::wholeArchiveFileRemoved()
{
    QVERIFY(test::ChooseArchive(*window_, QString::fromStdString(file_->pathString())));
    click("Button8");
    showPanel();
    click("But1");
    const QString before = reportText();
    QCOMPARE(reportLines().size(), 20);

    // The file goes after it was chosen and viewed, so the window still has its name and fails at
    // opening it, with another message than when no name is set.
    std::filesystem::remove(file_->path());
    BoxSeen seen;
    ModalAnswerer script({AnswerMessageBox(&seen)});
    click("But3");
    QTRY_VERIFY(script.finished());
    QCOMPARE(seen.Text, QStringLiteral("Архив не удается открыть"));
    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(reportText(), before);
    // The table, too, still shows the block from before the failed command.
    QCOMPARE(test::TableRow(*window_, 0), cellsOf(SlotRecord(kNewestSlot)));
}

}  // namespace ortin

// The test class is declared in this source file, so its moc output has to be included here, after
// the class.
ORTIN_WINDOW_TEST_MAIN(ortin::TestReport)
#include "tst_report.moc"
