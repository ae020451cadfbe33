// Selection by entry number and by date on the real window, driven by real keys,
// clicks and focus changes; the message boxes are answered as they appear.
#include "archive_builder.h"
#include "table_texts.h"
#include "tform_main.h"
#include "window_test_main.h"
#include "window_test_support.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QSignalBlocker>
#include <QTest>

#include <memory>
#include <vector>

using namespace ortin;
using namespace ortin::test;

namespace {

const QString kInputError = QStringLiteral("Ошибка ввода");
constexpr int kNewestSlot = 99;

// The slots of `entry`'s records in the test archive, newest first.
const std::vector<int> kEntry7Slots{6, 966, 774, 582, 390, 198};
constexpr int kEntry255Slot = 30;
// 23.05.18 is the date of slots 45..60; 28.05.10 only of slot 105, which the search
// reaches among its last; slot 110 holds 28.05.100, which must not pass for it.
constexpr int kMay23NewestSlot = 60;
constexpr int kMay2010Slot = 105;
constexpr int kDamagedDaySlot = 95;
constexpr int kDamagedYearSlot = 92;

ArchiveRecord withDate(ArchiveRecord record, std::uint8_t day, std::uint8_t month, std::uint8_t year)
{
    record.Day = day;
    record.Month = month;
    record.Year = year;
    return record;
}

// A full ring, newest record in slot 99, with the records the cases look for.
std::vector<ArchiveRecord> testRecords()
{
    std::vector<ArchiveRecord> records;
    for (std::size_t slot = 0; slot < kRingRecords; ++slot)
        records.push_back(SlotRecord(slot));
    records[kEntry255Slot].EntryNumber = 255;
    records[kEntry255Slot].EventCode = 0;
    for (int slot = 45; slot <= kMay23NewestSlot; ++slot)
        records[static_cast<std::size_t>(slot)].Day = 23;
    records[kMay2010Slot] = withDate(records[kMay2010Slot], 28, 5, 10);
    records[110] = withDate(records[110], 28, 5, 100);
    records[kDamagedDaySlot].Day = 255;
    records[kDamagedYearSlot].Year = 255;
    return records;
}

std::vector<std::uint8_t> archiveBytes(const std::vector<ArchiveRecord>& records, int newestSlot)
{
    ArchiveBuilder builder;
    for (std::size_t slot = 0; slot < records.size(); ++slot)
        builder.slot(slot, records[slot]);
    builder.writeOffset(static_cast<std::int32_t>(newestSlot + 1) * static_cast<std::int32_t>(kRecordBytes));
    return builder.bytes();
}

QStringList toQStrings(const RecordCells& cells)
{
    QStringList out;
    for (const std::string& cell : cells)
        out << QString::fromStdString(cell);
    return out;
}

// Answers a message box. Without a desktop the window is then given back its
// activation at once; under a window manager that is the manager's, some time later,
// so the window may still be inactive when the program goes on after the box.
ModalAnswerer::Step Answer(QWidget* window, BoxSeen* seen = nullptr)
{
    return [window, seen](QWidget* modal) {
        AnswerMessageBox(seen)(modal);
        if (WithoutDesktop())
            ActivateWindow(window);
    };
}

// Records the background of `box` while a message box is shown, then answers it.
ModalAnswerer::Step AnswerWatching(QWidget* window, QLineEdit* box, QList<QColor>* backgrounds, QStringList* texts)
{
    return [window, box, backgrounds, texts](QWidget* modal) {
        backgrounds->append(box->palette().color(QPalette::Base));
        BoxSeen seen;
        Answer(window, &seen)(modal);
        texts->append(seen.Text);
    };
}

// One key click, as a row of a key table holds it.
struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

}  // namespace

Q_DECLARE_METATYPE(std::vector<Key>)

class TestSelection : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void entryNumberKeys_data();
    void entryNumberKeys();
    void pastedTextThatIsNotANumber_data();
    void pastedTextThatIsNotANumber();
    void edit1AsEntryBox_data();
    void edit1AsEntryBox();
    void lastRecordButtonAfterAValidNumber();
    void dateChangedWithKeys_data();
    void dateChangedWithKeys();
    void datePickedInCalendar();
    void leavingThePickerUnchanged();
    void selectionOfAllRecords();
    void asAUserMeetsIt_data();
    void asAUserMeetsIt();

private:
    template <typename T>
    T* find(const char* name) const
    {
        return Control<T>(*window_, name);
    }
    void click(QWidget* widget) const { QTest::mouseClick(widget, Qt::LeftButton); }
    void clickTable() const
    {
        auto* grid = find<QTableWidget>("StringGrid1");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    void chooseArchive(const TempArchiveFile& archive);
    // Clicks "Выбор по № входа" and clears the box's text with Backspace.
    void openEntryBox();
    // The control with the focus, once the window is active again after a message box.
    // Under heavy load Qt's X11 plugin now and then misses the focus that the window
    // manager hands back after a box: X has the window focused, Qt knows of no active
    // window. The window is then asked for once more, as a user would click it.
    QString focusName() const
    {
        if (!QTest::qWaitFor([this] { return window_->isActiveWindow(); }) && !window_.activate())
            return QStringLiteral("(window inactive)");
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }
    void compareRows(const std::vector<int>& slotList);
    // One step of a user's sequence (see asAUserMeetsIt_data).
    void doStep(const QString& step);
    QString caption() const { return find<QLabel>("Label1")->text(); }

    std::vector<ArchiveRecord> records_;
    std::unique_ptr<TempArchiveFile> archive_;
    WindowFixture<TForm_main> window_;
};

void TestSelection::initTestCase()
{
    records_ = testRecords();
    archive_ = std::make_unique<TempArchiveFile>(archiveBytes(records_, kNewestSlot));
}

void TestSelection::init()
{
    QVERIFY(window_.open());
    chooseArchive(*archive_);
}

void TestSelection::chooseArchive(const TempArchiveFile& archive)
{
    QVERIFY(ChooseArchive(*window_, QString::fromStdString(archive.pathString())));
    QVERIFY(window_.activate());
}

void TestSelection::cleanup() { window_.close(); }

void TestSelection::openEntryBox()
{
    click(find<QPushButton>("Button7"));
    auto* box = find<QLineEdit>("EditNVh");
    QVERIFY(box->isVisible());
    QCOMPARE(focusName(), QStringLiteral("EditNVh"));
    box->end(false);
    for (qsizetype left = box->text().size(); left > 0; --left)
        QTest::keyClick(box, Qt::Key_Backspace);
    QVERIFY(box->text().isEmpty());
}

void TestSelection::compareRows(const std::vector<int>& slotList)
{
    const auto rowCount = static_cast<int>(slotList.size());
    QCOMPARE(window_->viewState().RowsShown, rowCount);
    QCOMPARE(find<QTableWidget>("StringGrid1")->rowCount(), rowCount);
    for (int i = 0; i < rowCount; ++i) {
        const ArchiveRecord& expected = records_[static_cast<std::size_t>(slotList[static_cast<std::size_t>(i)])];
        QCOMPARE(TableRow(*window_, i), toQStrings(RecordCellTexts(expected)));
    }
}

void TestSelection::entryNumberKeys_data()
{
    QTest::addColumn<std::vector<Key>>("keys");
    QTest::addColumn<bool>("richEdit2Shown");
    QTest::addColumn<int>("inputErrors");
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<QString>("focusAfter");
    QTest::addColumn<int>("entrySelected");  // 0: no selection ran

    const auto digits = [](std::initializer_list<Qt::Key> keys, Key last) {
        std::vector<Key> out;
        for (Qt::Key key : keys)
            out.push_back({key});
        out.push_back(last);
        return out;
    };
    const Key enter{Qt::Key_Return};
    const QString grid = QStringLiteral("StringGrid1");

    QTest::newRow("digit_enter") << digits({Qt::Key_7}, enter) << false << 0 << "" << grid << 7;
    QTest::newRow("keypad_enter") << digits({Qt::Key_7}, Key{Qt::Key_Enter, Qt::KeypadModifier}) << false << 0 << ""
                                  << grid << 7;
    QTest::newRow("leading_zeros_007") << digits({Qt::Key_0, Qt::Key_0, Qt::Key_7}, enter) << false << 0 << "" << grid
                                       << 7;
    QTest::newRow("largest_255") << digits({Qt::Key_2, Qt::Key_5, Qt::Key_5}, enter) << false << 0 << "" << grid
                                 << 255;
    QTest::newRow("above_range_256") << digits({Qt::Key_2, Qt::Key_5, Qt::Key_6}, enter) << false << 1 << "00" << grid
                                     << 0;
    QTest::newRow("zero") << digits({Qt::Key_0}, enter) << false << 1 << "00" << grid << 0;
    QTest::newRow("empty_enter") << digits({}, enter) << false << 2 << "00" << grid << 0;
    QTest::newRow("letter") << digits({Qt::Key_1}, Key{Qt::Key_A}) << false << 2 << "00" << grid << 0;
    QTest::newRow("keypad_digit") << digits({Qt::Key_1}, Key{Qt::Key_5, Qt::KeypadModifier}) << false << 2 << "00"
                                  << grid << 0;
    QTest::newRow("shift_digit") << digits({Qt::Key_1}, Key{Qt::Key_1, Qt::ShiftModifier}) << false << 2 << "00"
                                 << grid << 0;
    QTest::newRow("up_arrow") << digits({Qt::Key_1}, Key{Qt::Key_Up}) << false << 2 << "00" << grid << 0;
    QTest::newRow("edit_keys_pass") << std::vector<Key>{{Qt::Key_1}, {Qt::Key_2}, {Qt::Key_Left}, {Qt::Key_Delete},
                                                        {Qt::Key_Left}, {Qt::Key_Right}, {Qt::Key_3}, enter}
                                    << false << 0 << "" << grid << 13;
    QTest::newRow("rejected_key_RichEdit2_shown") << digits({Qt::Key_1}, Key{Qt::Key_Space}) << true << 2 << "00"
                                                  << QStringLiteral("RichEdit2") << 0;
    QTest::newRow("tab_leaves_box") << digits({Qt::Key_7}, Key{Qt::Key_Tab}) << false << 0 << "" << QString() << 7;
    QTest::newRow("f4_keeps_its_command") << digits({Qt::Key_7}, Key{Qt::Key_F4}) << false << 0 << "7"
                                          << QStringLiteral("EditNVh") << 0;
}

void TestSelection::entryNumberKeys()
{
    QFETCH(std::vector<Key>, keys);
    QFETCH(bool, richEdit2Shown);
    QFETCH(int, inputErrors);
    QFETCH(QString, textAfter);
    QFETCH(QString, focusAfter);
    QFETCH(int, entrySelected);

    if (richEdit2Shown)
        find<QPlainTextEdit>("RichEdit2")->show();
    click(find<QPushButton>("Button8"));  // a view enables the block buttons
    openEntryBox();
    if (QTest::currentTestFailed())
        return;
    auto* box = find<QLineEdit>("EditNVh");
    const QString captionBefore = caption();

    QList<QColor> backgrounds;
    QStringList texts;
    std::vector<ModalAnswerer::Step> steps(static_cast<std::size_t>(inputErrors),
                                         AnswerWatching(window_.get(), box, &backgrounds, &texts));
    ModalAnswerer script(steps);
    for (const Key& key : keys)
        QTest::keyClick(QApplication::focusWidget(), key.key, key.modifiers);

    QVERIFY(script.finished());
    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(texts, QStringList(QList<QString>(inputErrors, kInputError)));
    for (const QColor& colour : backgrounds)
        QCOMPARE(colour, QColor(255, 0, 0));
    if (!focusAfter.isEmpty())
        QCOMPARE(focusName(), focusAfter);
    QVERIFY(box != QApplication::focusWidget() || focusAfter == box->objectName());

    if (entrySelected != 0) {
        QVERIFY(box->isHidden());
        QVERIFY(find<QLabel>("Label4")->isHidden());
        QCOMPARE(window_->viewState().EntryFilter, entrySelected);
        QCOMPARE(caption(), QStringLiteral("Архив: файл %1 вход № %2")
                                .arg(QString::fromStdString(archive_->pathString()))
                                .arg(entrySelected));
        if (entrySelected == 7)
            compareRows(kEntry7Slots);
        else if (entrySelected == 255)
            compareRows({kEntry255Slot});
    } else {
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), textAfter);
        QCOMPARE(window_->viewState().EntryFilter, 0);
        QCOMPARE(caption(), captionBefore);
    }
    if (inputErrors > 0)
        QCOMPARE(box->palette().color(QPalette::Base), QApplication::palette().color(QPalette::ToolTipBase));
    else if (entrySelected == 0)
        QCOMPARE(box->palette().color(QPalette::Base), find<QLineEdit>("Edit1")->palette().color(QPalette::Base));
    // The block buttons stay as Button7 left them: the selection does not enable them again.
    QVERIFY(!find<QPushButton>("Button5")->isEnabled());
    QVERIFY(!find<QPushButton>("Button6")->isEnabled());
}

void TestSelection::pastedTextThatIsNotANumber_data()
{
    QTest::addColumn<bool>("leaveWithEnter");
    QTest::newRow("click_elsewhere") << false;
    QTest::newRow("enter") << true;
}

void TestSelection::pastedTextThatIsNotANumber()
{
    QFETCH(bool, leaveWithEnter);
    openEntryBox();
    if (QTest::currentTestFailed())
        return;
    auto* box = find<QLineEdit>("EditNVh");
    const QColor background = box->palette().color(QPalette::Base);
    // Pasted with the mouse: Ctrl+V would be rejected at the Ctrl key.
    QApplication::clipboard()->setText(QStringLiteral("1a"));
    box->paste();
    QCOMPARE(box->text(), QStringLiteral("1a"));

    BoxSeen seen;
    ModalAnswerer script({Answer(window_.get(), &seen)});
    if (leaveWithEnter)
        QTest::keyClick(box, Qt::Key_Return);
    else
        clickTable();

    QVERIFY(script.finished());
    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(seen.Text, QStringLiteral("'1a' is not a valid integer value."));
    QCOMPARE(seen.Icon, QMessageBox::Critical);
    QCOMPARE(box->text(), QStringLiteral("1a"));
    QVERIFY(box->isVisible());
    QCOMPARE(box->palette().color(QPalette::Base), background);
    QCOMPARE(window_->viewState().EntryFilter, 0);
    QCOMPARE(focusName(), QStringLiteral("StringGrid1"));
}

void TestSelection::edit1AsEntryBox_data()
{
    QTest::addColumn<bool>("viewFirst");      // "Последняя запись" before, so Edit1 holds a time
    QTest::addColumn<bool>("entryBoxShown");  // "Выбор по № входа" before
    QTest::addColumn<QString>("typed");       // replaces the whole text; empty: left unchanged
    QTest::addColumn<int>("inputErrors");
    QTest::addColumn<bool>("errorBox");
    QTest::addColumn<int>("entrySelected");

    QTest::newRow("newest_time_left_unchanged") << true << false << QString() << 0 << true << 0;
    QTest::newRow("replaced_by_number") << true << true << QStringLiteral("7") << 0 << false << 7;
    QTest::newRow("empty_before_first_view") << false << false << QString() << 2 << false << 0;
}

void TestSelection::edit1AsEntryBox()
{
    QFETCH(bool, viewFirst);
    QFETCH(bool, entryBoxShown);
    QFETCH(QString, typed);
    QFETCH(int, inputErrors);
    QFETCH(bool, errorBox);
    QFETCH(int, entrySelected);

    auto* edit1 = find<QLineEdit>("Edit1");
    if (viewFirst)
        click(find<QPushButton>("Button8"));
    if (entryBoxShown)
        click(find<QPushButton>("Button7"));
    const QString textBefore = edit1->text();
    const QString captionBefore = caption();
    QCOMPARE(textBefore.isEmpty(), !viewFirst);

    click(edit1);
    QCOMPARE(focusName(), QStringLiteral("Edit1"));
    if (!typed.isEmpty()) {
        edit1->selectAll();  // as a drag with the mouse would
        QTest::keyClicks(edit1, typed);
        QCOMPARE(edit1->text(), typed);
    }

    BoxSeen seen;
    std::vector<ModalAnswerer::Step> steps(static_cast<std::size_t>(inputErrors + (errorBox ? 1 : 0)),
                                         Answer(window_.get(), &seen));
    ModalAnswerer script(steps);
    clickTable();
    QVERIFY(script.finished());
    QCOMPARE(script.unexpected(), 0);

    if (errorBox) {
        QCOMPARE(seen.Text, QStringLiteral("'%1' is not a valid integer value.").arg(textBefore));
        QCOMPARE(edit1->text(), textBefore);
        QCOMPARE(caption(), captionBefore);
    }
    if (inputErrors > 0) {
        QCOMPARE(seen.Text, kInputError);
        QCOMPARE(edit1->text(), QStringLiteral("00"));
    }
    if (entrySelected != 0) {
        QCOMPARE(window_->viewState().EntryFilter, entrySelected);
        QVERIFY(find<QLineEdit>("EditNVh")->isHidden());
        QVERIFY(find<QLabel>("Label4")->isHidden());
        compareRows(kEntry7Slots);
        // The view rewrote Edit1 with the newest record's time.
        QCOMPARE(edit1->text(), QString::fromStdString(FormatRecordDateTime(records_[kNewestSlot])));
    } else {
        QCOMPARE(window_->viewState().EntryFilter, 0);
    }
}

void TestSelection::lastRecordButtonAfterAValidNumber()
{
    openEntryBox();
    if (QTest::currentTestFailed())
        return;
    QTest::keyClick(find<QLineEdit>("EditNVh"), Qt::Key_7);

    ModalAnswerer script;
    click(find<QPushButton>("Button8"));
    QCOMPARE(script.unexpected(), 0);

    // The selection ran as the focus left the box, then the button showed the newest block.
    QCOMPARE(window_->viewState().EntryFilter, 7);
    QVERIFY(find<QLineEdit>("EditNVh")->isHidden());
    QCOMPARE(caption(), QStringLiteral("Архив: файл ") + QString::fromStdString(archive_->pathString()));
    std::vector<int> newestBlock;
    for (int slot = kNewestSlot; slot > kNewestSlot - 16; --slot)
        newestBlock.push_back(slot);
    compareRows(newestBlock);
    QVERIFY(find<QPushButton>("Button5")->isEnabled());
}

void TestSelection::dateChangedWithKeys_data()
{
    QTest::addColumn<QDate>("shownDate");  // set by the program before the user's change
    QTest::addColumn<QString>("searchDate");
    QTest::addColumn<int>("firstSlot");    // -1: not found

    QTest::newRow("found") << QDate(2018, 5, 22) << QStringLiteral("23.05.18") << kMay23NewestSlot;
    QTest::newRow("not_found") << QDate(2001, 1, 1) << QStringLiteral("02.01.01") << -1;
    QTest::newRow("block_wraps_past_damaged_dates")
        << QDate(2010, 5, 27) << QStringLiteral("28.05.10") << kMay2010Slot;
}

void TestSelection::dateChangedWithKeys()
{
    QFETCH(QDate, shownDate);
    QFETCH(QString, searchDate);
    QFETCH(int, firstSlot);

    click(find<QPushButton>("Button4"));
    auto* button3 = find<QPushButton>("Button3");
    QVERIFY(button3->isVisible());
    click(button3);
    auto* picker = find<QDateEdit>("DateTimePicker2");
    QVERIFY(picker->isVisible());
    QCOMPARE(picker->date(), QDate::currentDate());

    {
        ModalAnswerer quiet;
        picker->setDate(shownDate);  // the program's change: no search
        QVERIFY(picker->isVisible());
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(5, picker->height() / 2));
        QCOMPARE(focusName(), QStringLiteral("DateTimePicker2"));
        picker->setCurrentSection(QDateTimeEdit::DaySection);
        QCOMPARE(quiet.unexpected(), 0);
    }

    BoxSeen seen;
    std::vector<ModalAnswerer::Step> steps;
    if (firstSlot < 0)
        steps.push_back(Answer(window_.get(), &seen));
    ModalAnswerer script(steps);
    const QString captionBefore = caption();
    QTest::keyClick(picker, Qt::Key_Up);

    QVERIFY(script.finished());
    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(QString::fromStdString(window_->viewState().SearchDate), searchDate);
    QVERIFY(picker->isHidden());
    QVERIFY(button3->isHidden());
    QVERIFY(!window_->viewState().DateSearchPending);
    if (firstSlot < 0) {
        QCOMPARE(seen.Text, QStringLiteral("Указанная дата не найдена"));
        QCOMPARE(caption(), captionBefore);
        QVERIFY(!find<QPushButton>("Button5")->isEnabled());
        return;
    }
    QCOMPARE(caption(), QStringLiteral("Архив: файл %1  %2").arg(QString::fromStdString(archive_->pathString()), searchDate));
    std::vector<int> block;
    for (int k = 0; k < 16; ++k)
        block.push_back((firstSlot - k + static_cast<int>(kRingRecords)) % static_cast<int>(kRingRecords));
    compareRows(block);  // records with 255 in the date are shown as stored
    QVERIFY(find<QPushButton>("Button5")->isEnabled());
    QVERIFY(find<QPushButton>("Button6")->isEnabled());
}

void TestSelection::datePickedInCalendar()
{
    click(find<QPushButton>("Button4"));
    click(find<QPushButton>("Button3"));
    auto* picker = find<QDateEdit>("DateTimePicker2");
    const QString captionBefore = caption();
    ModalAnswerer script;
    // The arrow at the right end opens the calendar: that is not leaving the picker.
    const QPoint arrow(picker->width() - 4, picker->height() / 2);
    QCalendarWidget* calendar = picker->calendarWidget();

    // Moving in the calendar and closing it with Escape is no change: the picker shows
    // today's date after start, and the date last picked after a pick.
    const auto moveAndEscape = [&] {
        QTest::mouseClick(picker, Qt::LeftButton, {}, arrow);
        QTRY_VERIFY(calendar->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!calendar->isVisible());
    };
    moveAndEscape();
    QCOMPARE(picker->date(), QDate::currentDate());
    {
        // The program's change, while the picker has the focus: no search.
        const QSignalBlocker quiet(picker);
        picker->setDate(QDate(2018, 5, 22));
    }

    QTest::mouseClick(picker, Qt::LeftButton, {}, arrow);
    QTRY_VERIFY(calendar->isVisible());
    QCOMPARE(caption(), captionBefore);

    // Escape closes the calendar: the picker keeps the focus, and nothing is searched.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!calendar->isVisible());
    QVERIFY(picker->isVisible());
    QCOMPARE(focusName(), QStringLiteral("DateTimePicker2"));
    QVERIFY(window_->viewState().SearchDate.empty());
    QCOMPARE(caption(), captionBefore);

    QTest::mouseClick(picker, Qt::LeftButton, {}, arrow);
    QTRY_VERIFY(calendar->isVisible());

    // Moving in the calendar changes the picker's date but starts no search.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(picker->date(), QDate(2018, 5, 23));
    QVERIFY(picker->isVisible());
    QVERIFY(window_->viewState().SearchDate.empty());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);  // picks the day
    QCOMPARE(script.unexpected(), 0);
    QVERIFY(!calendar->isVisible());
    QVERIFY(picker->isHidden());
    QCOMPARE(QString::fromStdString(window_->viewState().SearchDate), QStringLiteral("23.05.18"));
    QCOMPARE(caption(), QStringLiteral("Архив: файл %1  23.05.18").arg(QString::fromStdString(archive_->pathString())));
    QCOMPARE(TableRow(*window_, 0), toQStrings(RecordCellTexts(records_[kMay23NewestSlot])));
    QCOMPARE(focusName(), QStringLiteral("StringGrid1"));

    click(find<QPushButton>("Button4"));
    click(find<QPushButton>("Button3"));
    QVERIFY(picker->isVisible());
    moveAndEscape();
    QCOMPARE(picker->date(), QDate(2018, 5, 23));
    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(caption(), QStringLiteral("Архив: файл %1  23.05.18").arg(QString::fromStdString(archive_->pathString())));
}

void TestSelection::leavingThePickerUnchanged()
{
    // An entry selection first, so that the plain view shows itself by its caption.
    openEntryBox();
    if (QTest::currentTestFailed())
        return;
    QTest::keyClick(find<QLineEdit>("EditNVh"), Qt::Key_7);
    QTest::keyClick(find<QLineEdit>("EditNVh"), Qt::Key_Return);
    QVERIFY(caption().endsWith(QStringLiteral(" вход № 7")));

    click(find<QPushButton>("Button4"));
    click(find<QPushButton>("Button3"));
    auto* picker = find<QDateEdit>("DateTimePicker2");
    ModalAnswerer script;
    QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(5, picker->height() / 2));
    QCOMPARE(focusName(), QStringLiteral("DateTimePicker2"));
    clickTable();

    QCOMPARE(script.unexpected(), 0);
    QCOMPARE(caption(), QStringLiteral("Архив: файл ") + QString::fromStdString(archive_->pathString()));
    QCOMPARE(window_->viewState().RowsShown, 16);
    QVERIFY(picker->isVisible());
    QVERIFY(find<QPushButton>("Button3")->isVisible());
    QVERIFY(window_->viewState().SearchDate.empty());
}

void TestSelection::selectionOfAllRecords()
{
    std::vector<ArchiveRecord> records(kRingRecords);
    for (std::size_t slot = 0; slot < kRingRecords; ++slot) {
        records[slot] = SlotRecord(slot);
        records[slot].EntryNumber = 9;
    }
    const TempArchiveFile all(archiveBytes(records, 0));
    chooseArchive(all);
    if (QTest::currentTestFailed())
        return;

    openEntryBox();
    if (QTest::currentTestFailed())
        return;
    QTest::keyClick(find<QLineEdit>("EditNVh"), Qt::Key_9);
    ModalAnswerer script;
    QTest::keyClick(find<QLineEdit>("EditNVh"), Qt::Key_Return);
    QCOMPARE(script.unexpected(), 0);

    QCOMPARE(window_->viewState().RowsShown, 992);
    auto* grid = find<QTableWidget>("StringGrid1");
    QCOMPARE(grid->rowCount() + 1, 993);  // the header row and 992 records
    QCOMPARE(TableRow(*window_, 0), toQStrings(RecordCellTexts(records[0])));
    QCOMPARE(TableRow(*window_, 991), toQStrings(RecordCellTexts(records[1])));
}

// Sequences of a user's steps as the selection faults showed them, each checked by
// the table's first row, the caption, the message boxes in their order and where the
// focus is. Steps:
//   ButtonN, But1        a click on that button
//   key:K                key K (Up, Down, Return, Tab, Left, Right, Backspace, A,
//                        Keypad5, or a digit) to the control with the focus
//   click:Box            a click into Edit1 or EditNVh, at the end of its text
//   pickKey:DATE         the picker shown at DATE (yyyy-MM-dd, the program's change),
//                        clicked, and its day changed with the Up key
//   pickCalendar:DATE    the picker at DATE, its calendar opened, one day on with
//                        Right, picked with Enter
// Between steps the window is active again, as after a user's click; inside a step
// a message box that closes leaves the window inactive, as the desktop does, until
// the step is over.
void TestSelection::asAUserMeetsIt_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("firstRowSlot");
    QTest::addColumn<QString>("caption");   // "plain", "date:dd.MM.yy", "step:<slot>", "entry:<n>"
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QString>("focus");

    const QString notFound = QStringLiteral("Указанная дата не найдена");
    const QStringList twice{kInputError, kInputError};
    const QString grid = QStringLiteral("StringGrid1");
    const QStringList datePick{"Button9", "Button4", "Button3", "pickKey:2018-05-22"};
    // The block of 23.05.18 begins at slot 60; the 16 records older than it begin at 44.
    QTest::newRow("date_by_key") << datePick << kMay23NewestSlot << "date:23.05.18" << QStringList() << grid;
    QTest::newRow("date_by_key_then_step_back")
        << (QStringList(datePick) << "Button6") << 44 << "step:44" << QStringList() << "Button6";
    QTest::newRow("date_by_key_then_date_command")
        << (QStringList(datePick) << "Button4") << kMay23NewestSlot << "date:23.05.18" << QStringList() << "Button4";
    QTest::newRow("date_by_key_then_down")
        << (QStringList(datePick) << "key:Down") << kMay23NewestSlot << "date:23.05.18" << QStringList() << grid;
    QTest::newRow("date_by_key_then_table_report")
        << (QStringList(datePick) << "key:F4" << "But1") << kMay23NewestSlot << "date:23.05.18" << QStringList()
        << "But1";
    QTest::newRow("second_date_by_key_then_step_back")
        << (QStringList(datePick) << "Button4" << "Button3" << "pickKey:2018-05-22" << "Button6") << 44 << "step:44"
        << QStringList() << "Button6";
    QTest::newRow("date_in_calendar_then_step_back")
        << QStringList{"Button9", "Button4", "Button3", "pickCalendar:2018-05-22", "Button6"} << 44 << "step:44"
        << QStringList() << "Button6";
    // After a date not found "<<  к началу" works from the newest record: the newest block.
    QTest::newRow("date_not_found_then_step_back")
        << QStringList{"Button9", "Button4", "Button3", "pickKey:2001-01-01", "Button6"} << kNewestSlot
        << "step:99" << QStringList{notFound} << "Button6";
    QTest::newRow("date_not_found_then_down")
        << QStringList{"Button8", "Button4", "Button3", "pickKey:2001-01-01", "key:Down"} << kNewestSlot << "plain"
        << QStringList{notFound} << grid;

    // A rejected key: its own signal, then the leave check's, the focus in the table.
    const QStringList entryBox{"Button8", "Button7"};
    QTest::newRow("letter") << (QStringList(entryBox) << "key:A") << kNewestSlot << "plain" << twice << grid;
    QTest::newRow("up_key") << (QStringList(entryBox) << "key:Up") << kNewestSlot << "plain" << twice << grid;
    QTest::newRow("keypad_digit") << (QStringList(entryBox) << "key:Keypad5") << kNewestSlot << "plain" << twice
                                  << grid;
    QTest::newRow("enter_on_empty") << (QStringList(entryBox) << "key:Backspace" << "key:Return") << kNewestSlot
                                    << "plain" << twice << grid;

    // The command and Tab select the box's text: the first digit replaces it.
    QTest::newRow("typing_after_command") << (QStringList(entryBox) << "key:7" << "key:Return") << kEntry7Slots[0]
                                          << "entry:7" << QStringList() << grid;
    QTest::newRow("typing_after_tab_into_Edit1")
        << QStringList{"Button8", "Button9", "key:Tab", "key:7", "key:Return"} << kEntry7Slots[0] << "entry:7"
        << QStringList() << grid;
    // A click places the caret; Left and Right end the selection at its start or end.
    QTest::newRow("click_then_typing_adds") << (QStringList(entryBox) << "click:EditNVh" << "key:7" << "key:Return")
                                            << 16 << "entry:17" << QStringList() << grid;
    QTest::newRow("left_then_typing_inserts") << (QStringList(entryBox) << "key:Left" << "key:2" << "key:Return")
                                              << 20 << "entry:21" << QStringList() << grid;
    QTest::newRow("right_then_typing_appends") << (QStringList(entryBox) << "key:Right" << "key:7" << "key:Return")
                                               << 16 << "entry:17" << QStringList() << grid;
}

void TestSelection::doStep(const QString& step)
{
    static const QMap<QString, Qt::Key> keys{
        {"Up", Qt::Key_Up},       {"Down", Qt::Key_Down},   {"Return", Qt::Key_Return},
        {"Tab", Qt::Key_Tab},     {"Left", Qt::Key_Left},   {"Right", Qt::Key_Right},
        {"A", Qt::Key_A},         {"F4", Qt::Key_F4},       {"Backspace", Qt::Key_Backspace},
        {"Keypad5", Qt::Key_5},   {"2", Qt::Key_2},         {"7", Qt::Key_7}};
    const QString kind = step.section(u':', 0, 0);
    const QString value = step.section(u':', 1);
    auto* picker = find<QDateEdit>("DateTimePicker2");
    if (kind == QLatin1String("key")) {
        QVERIFY2(keys.contains(value), qPrintable(step));
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window_.get();
        QTest::keyClick(target, keys.value(value), value == QLatin1String("Keypad5") ? Qt::KeypadModifier : Qt::NoModifier);
    } else if (kind == QLatin1String("click")) {
        auto* box = find<QLineEdit>(qPrintable(value));
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 3, box->height() / 2));
    } else if (kind == QLatin1String("pickKey")) {
        picker->setDate(QDate::fromString(value, Qt::ISODate));
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(5, picker->height() / 2));
        QCOMPARE(focusName(), QStringLiteral("DateTimePicker2"));
        picker->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(picker, Qt::Key_Up);
    } else if (kind == QLatin1String("pickCalendar")) {
        picker->setDate(QDate::fromString(value, Qt::ISODate));
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(picker->width() - 4, picker->height() / 2));
        QTRY_VERIFY(picker->calendarWidget()->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    } else {
        auto* button = find<QPushButton>(qPrintable(step));
        QVERIFY2(button != nullptr && button->isVisible() && button->isEnabled(), qPrintable(step));
        click(button);
    }
}

void TestSelection::asAUserMeetsIt()
{
    QFETCH(QStringList, steps);
    QFETCH(int, firstRowSlot);
    QFETCH(QString, caption);
    QFETCH(QStringList, boxes);
    QFETCH(QString, focus);

    ModalAnswerer answerer;
    answerer.answerByKind();
    QStringList seen;
    for (const QString& step : steps) {
        doStep(step);
        if (QTest::currentTestFailed())
            return;
        for (const BoxSeen& box : answerer.takeBoxes())
            seen << box.Text;
        // The focus is never on a hidden control, whether the window is active or not.
        QWidget* focused = window_->focusWidget();
        QVERIFY2(focused == nullptr || focused->isVisible(), qPrintable(step + QStringLiteral(": hidden focus ")
                                                                        + focused->objectName()));
        QVERIFY(window_.activate());
    }
    QCOMPARE(answerer.unexpected(), 0);
    QCOMPARE(seen, boxes);
    QCOMPARE(focusName(), focus);

    const QString path = QString::fromStdString(archive_->pathString());
    const QString kind = caption.section(u':', 0, 0);
    const QString value = caption.section(u':', 1);
    QString expected = QStringLiteral("Архив: файл ") + path;
    if (kind == QLatin1String("date"))
        expected += QStringLiteral("  ") + value;
    else if (kind == QLatin1String("step"))
        expected += QStringLiteral("  время: ")
                    + QString::fromStdString(FormatRecordDateTime(records_[static_cast<std::size_t>(value.toInt())]));
    else if (kind == QLatin1String("entry"))
        expected += QStringLiteral(" вход № ") + value;
    QCOMPARE(this->caption(), expected);
    QCOMPARE(TableRow(*window_, 0), toQStrings(RecordCellTexts(records_[static_cast<std::size_t>(firstRowSlot)])));
}

ORTIN_WINDOW_TEST_MAIN(TestSelection)
#include "tst_selection.moc"
