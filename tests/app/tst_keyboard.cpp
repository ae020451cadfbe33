// The window used with the keyboard alone, as a user of the desktop it comes from uses
// it: Tab leaves the date picker at once, Ctrl+Tab leaves a report box, Enter presses
// the focused button, Alt+Down opens the picker's calendar. Keys go to the control
// that has the focus; runs offscreen and on a real X server with a window manager.
#include "archive_builder.h"
#include "tform_main.h"
#include "window_test_main.h"
#include "window_test_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace ortin;
using namespace ortin::test;

namespace {

// One key click, as a row of a key table holds it.
struct Key {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// As the X server's keyboard sends them: Shift+Tab comes as Backtab with Shift.
const Key kTab{Qt::Key_Tab};
const Key kShiftTab{Qt::Key_Backtab, Qt::ShiftModifier};
const Key kCtrlTab{Qt::Key_Tab, Qt::ControlModifier};
const Key kCtrlShiftTab{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier};
const Key kReturn{Qt::Key_Return};
const Key kKeypadEnter{Qt::Key_Enter, Qt::KeypadModifier};

}  // namespace

Q_DECLARE_METATYPE(Key)

class TestKeyboard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tabLeavesThePickerAtOnce_data();
    void tabLeavesThePickerAtOnce();
    void ctrlTabLeavesTheReportBox_data();
    void ctrlTabLeavesTheReportBox();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void blocksReachedFromTheTable();
    void altDownOpensTheCalendar();

private:
    // Sends `key` to the control that has the focus, as the keyboard does.
    void press(const Key& key) const
    {
        QWidget* focused = QApplication::focusWidget();
        QTest::keyClick(focused != nullptr ? focused : window_.get(), key.key, key.modifiers);
    }
    // The name of the control that has the focus, the window being active.
    QString focusName() const
    {
        if (!window_.activate())
            return QStringLiteral("(window inactive)");
        const QWidget* focused = QApplication::focusWidget();
        return focused != nullptr ? focused->objectName() : QString();
    }
    // Gives `name` the focus as Tab gives it, and waits until it has it.
    void focus(const char* name) const
    {
        QVERIFY(window_.activate());
        QWidget* control = window_.control(name);
        control->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(focusName(), QString::fromLatin1(name));
    }
    void click(const char* button) const { QTest::mouseClick(window_.control<QPushButton>(button), Qt::LeftButton); }
    // "Показать с заданной даты", "Задайте дату": the date picker shown.
    void showPicker() const
    {
        click("Button4");
        click("Button3");
        QVERIFY(window_.control("DateTimePicker2")->isVisible());
    }
    QString caption() const { return window_.control<QLabel>("Label1")->text(); }

    std::unique_ptr<TempArchiveFile> archive_;
    QString archiveCaption_;
    WindowFixture<TForm_main> window_;
};

void TestKeyboard::initTestCase()
{
    archive_ = std::make_unique<TempArchiveFile>(ArchiveBuilder().fillAll().writeOffset(800).bytes());
    archiveCaption_ = QStringLiteral("Архив: файл ") + QString::fromStdString(archive_->pathString());
}

void TestKeyboard::init()
{
    QVERIFY(window_.open());
    QVERIFY(ChooseArchive(*window_, QString::fromStdString(archive_->pathString())));
    QVERIFY(window_.activate());
}

void TestKeyboard::cleanup() { window_.close(); }

void TestKeyboard::tabLeavesThePickerAtOnce_data()
{
    QTest::addColumn<QString>("entered");  // how the picker got the focus
    QTest::addColumn<Key>("key");
    QTest::addColumn<QString>("to");       // where `key` in the picker takes the focus
    QTest::newRow("Tab, entered with Tab (day)") << QStringLiteral("Tab") << kTab << QStringLiteral("Button7");
    QTest::newRow("Shift+Tab, entered with Shift+Tab (year)")
        << QStringLiteral("Shift+Tab") << kShiftTab << QStringLiteral("Button3");
    QTest::newRow("Tab from the month") << QStringLiteral("month") << kTab << QStringLiteral("Button7");
    QTest::newRow("Shift+Tab from the month") << QStringLiteral("month") << kShiftTab << QStringLiteral("Button3");
}

// The picker is one control: Tab leaves it for the next control, whichever of day, month
// and year is selected, and leaving it runs the view routine once, as a click elsewhere does.
void TestKeyboard::tabLeavesThePickerAtOnce()
{
    QFETCH(QString, entered);
    QFETCH(Key, key);
    QFETCH(QString, to);
    click("Button8");
    showPicker();
    auto* picker = window_.control<QDateEdit>("DateTimePicker2");
    if (entered == QLatin1String("Tab")) {
        focus("Button3");
        press(kTab);
    } else if (entered == QLatin1String("Shift+Tab")) {
        focus("Button7");
        press(kShiftTab);
    } else {
        focus("DateTimePicker2");
        picker->setCurrentSection(QDateTimeEdit::MonthSection);
    }
    QTRY_COMPARE(focusName(), QStringLiteral("DateTimePicker2"));
    const QDate date = picker->date();

    QSignalSpy views(window_.get(), &TForm_main::viewRan);
    press(key);
    QCOMPARE(focusName(), to);
    QCOMPARE(views.count(), 1);
    QCOMPARE(caption(), archiveCaption_);
    QCOMPARE(picker->date(), date);
    QVERIFY(window_->viewState().SearchDate.empty());
}

void TestKeyboard::ctrlTabLeavesTheReportBox_data()
{
    QTest::addColumn<Key>("key");
    QTest::addColumn<QString>("to");
    QTest::newRow("Tab stays") << kTab << QStringLiteral("RichEdit1");
    QTest::newRow("Shift+Tab stays") << kShiftTab << QStringLiteral("RichEdit1");
    QTest::newRow("Ctrl+Tab to the next control") << kCtrlTab << QStringLiteral("Button8");
    QTest::newRow("Ctrl+Shift+Tab to the previous control") << kCtrlShiftTab << QStringLiteral("StringGrid1");
}

// The report box keeps Tab; Ctrl+Tab and Ctrl+Shift+Tab move the focus out of it.
void TestKeyboard::ctrlTabLeavesTheReportBox()
{
    QFETCH(Key, key);
    QFETCH(QString, to);
    auto* box = window_.control<QPlainTextEdit>("RichEdit1");
    box->setPlainText(QStringLiteral("Архив\tфайл"));
    focus("RichEdit1");
    press(key);
    QCOMPARE(focusName(), to);
    QCOMPARE(box->toPlainText(), QStringLiteral("Архив\tфайл"));
}

void TestKeyboard::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<Key>("key");
    QTest::newRow("Последняя запись, Enter") << QStringLiteral("Button8") << kReturn;
    QTest::newRow("Последняя запись, keypad Enter") << QStringLiteral("Button8") << kKeypadEnter;
    QTest::newRow("Начало архива, Enter") << QStringLiteral("Button9") << kReturn;
    QTest::newRow("<< к началу, Enter") << QStringLiteral("Button6") << kReturn;
    QTest::newRow("Показать с заданной даты, keypad Enter") << QStringLiteral("Button4") << kKeypadEnter;
    QTest::newRow("Выбор по № входа, Enter") << QStringLiteral("Button7") << kReturn;
    QTest::newRow("Просмотр блока архива из таблицы, Enter") << QStringLiteral("But1") << kReturn;
    QTest::newRow("Просмотр всего архива, keypad Enter") << QStringLiteral("But3") << kKeypadEnter;
}

// Enter and the keypad's Enter press the focused button, once.
void TestKeyboard::enterPressesTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(Key, key);
    click("Button8");  // the step buttons enabled
    QTest::keyClick(window_.get(), Qt::Key_F4);  // the report panel
    auto* pressed = window_.control<QPushButton>(qPrintable(button));
    QVERIFY(pressed->isEnabled());
    focus(qPrintable(button));

    QSignalSpy clicks(pressed, &QAbstractButton::clicked);
    ModalAnswerer boxes;
    boxes.answerByKind();
    press(key);
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(boxes.takeBoxes().size(), 0);
}

// With the table focused, the keyboard alone reaches "Последняя запись" and "Начало
// архива": Tab into the report box, Ctrl+Tab out of it, Enter on the buttons.
void TestKeyboard::blocksReachedFromTheTable()
{
    focus("StringGrid1");
    press(kTab);
    QCOMPARE(focusName(), QStringLiteral("RichEdit1"));
    press(kCtrlTab);
    QCOMPARE(focusName(), QStringLiteral("Button8"));
    press(kReturn);
    QCOMPARE(caption(), archiveCaption_);
    QCOMPARE(window_->viewState().RowsShown, 16);
    const QString newestTime = TableRow(*window_, 0).at(2);

    press(kTab);
    QCOMPARE(focusName(), QStringLiteral("Button9"));
    press(kReturn);
    QCOMPARE(window_->viewState().RowsShown, 16);
    QVERIFY(TableRow(*window_, 0).at(2) != newestTime);
}

// Alt+Down opens the calendar and changes nothing; the calendar then works as opened
// with the mouse: Escape closes it unpicked, Enter picks its day and searches it.
void TestKeyboard::altDownOpensTheCalendar()
{
    showPicker();
    focus("DateTimePicker2");
    auto* picker = window_.control<QDateEdit>("DateTimePicker2");
    QCalendarWidget* calendar = picker->calendarWidget();
    QVERIFY(calendar != nullptr);
    const QDate date = picker->date();
    QSignalSpy views(window_.get(), &TForm_main::viewRan);
    ModalAnswerer notFound;  // the test archive holds no record of today
    notFound.answerByKind();

    press({Qt::Key_Down, Qt::AltModifier});
    QTRY_VERIFY(calendar->isVisible());
    QCOMPARE(picker->date(), date);
    QCOMPARE(views.count(), 0);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!calendar->isVisible());
    QCOMPARE(picker->date(), date);
    QCOMPARE(views.count(), 0);
    QCOMPARE(focusName(), QStringLiteral("DateTimePicker2"));

    press({Qt::Key_Down, Qt::AltModifier});
    QTRY_VERIFY(calendar->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(views.count(), 1);
    QVERIFY(!picker->isVisible());
    QCOMPARE(QString::fromStdString(window_->viewState().SearchDate), date.toString(QStringLiteral("dd.MM.yy")));
    QCOMPARE(notFound.takeBoxes().size(), 1);
}

ORTIN_WINDOW_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
