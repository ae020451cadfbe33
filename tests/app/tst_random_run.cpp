// A long random run on the real window: clicks on every button, keys into the two
// number boxes, focus changes, date picks, F4, both reports and file choices among
// good, damaged and missing archives, every message box answered as it comes. After
// every step the window must agree with itself.
//
// The run is seeded and prints its seed; ORTIN_RANDOM_SEED and ORTIN_RANDOM_STEPS
// repeat a run or make it longer.
#include "archive_builder.h"
#include "tform_main.h"
#include "window_test_main.h"
#include "window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <random>

using namespace ortin;
using namespace ortin::test;

namespace {

// Used when ORTIN_RANDOM_SEED gives no number, so a plain run draws the same sequence each time
// and a failure in it can be repeated.
constexpr std::uint32_t kDefaultSeed = 20181024;
constexpr int kDefaultSteps = 2000;
// Counted by splitting the report box text at line feeds, so a final line feed would count as one
// more, empty, line.
constexpr int kReportLines = 996;
const QString kStartCaption = QStringLiteral("Документирование");
// Every caption after a view begins with this text followed by the archive path; disagreement()
// builds its expected captions and report first lines from it.
const QString kCaptionStart = QStringLiteral("Архив: файл ");

// The fallback comes back when the variable is unset, is not a number or does not fit an int.
int environmentNumber(const char* name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// A record of an invented event near today, so that picked dates are found as
// well as missed; a few entries repeat often, a few event codes have no text.
ArchiveRecord randomRecord(std::mt19937& random, const QDate& today)
{
    std::uniform_int_distribution<int> percent(0, 99);
    ArchiveRecord record;
    // One draw from 0 to 99 settles the kind of record: 0 to 4 gives a blank slot, 5 to 59 a code
    // from 0 to 4, 60 to 94 a code from 0 to 59, and 95 to 99 the code 255. A draw of 72, for
    // example, takes its code from 0 to 59.
    const int kind = percent(random);
    if (kind < 5)
        return record;  // blank slot
    record.EventCode = static_cast<std::uint8_t>(kind < 60 ? random() % 5 : kind < 95 ? random() % 60 : 255);
    // Nine records in ten get an entry from 1 to 12, so a filter on a small number has many hits
    // in the ring; the rest take any byte value, 0 included.
    record.EntryNumber = static_cast<std::uint8_t>(percent(random) < 90 ? 1 + random() % 12 : random() % 256);
    record.Seconds = static_cast<std::uint8_t>(random() % 60);
    record.Minutes = static_cast<std::uint8_t>(random() % 60);
    record.Hours = static_cast<std::uint8_t>(random() % 24);
    // Today or one of the seven days before it. The dates follow the clock, so the same seed run
    // on another day fills the archives with other dates.
    const QDate date = today.addDays(-static_cast<qint64>(random() % 8));
    record.Day = static_cast<std::uint8_t>(date.day());
    record.Month = static_cast<std::uint8_t>(date.month());
    // The record keeps only two digits of the year: 2018 is stored as 18.
    record.Year = static_cast<std::uint8_t>(date.year() % 100);
    if (percent(random) < 3)
        record.Day = 255;  // damaged date
    return record;
}

// The constructor copies the bytes, so the result does not depend on the vector afterwards.
QByteArray toBytes(const std::vector<std::uint8_t>& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A new action needs a weight in kWeights, or it is never drawn, a case in perform() and a name in
// actionName(). If it may run the view routine it also needs a case in viewRunsAllowed(), whose
// default allows no run for the action itself.
enum class Action {
    Newest,
    Oldest,
    StepBack,
    StepForward,
    DateCommand,
    DateButton,
    EntryCommand,
    KeysIntoEntryBox,
    KeysIntoEdit1,
    FocusElsewhere,
    DateByKeys,
    DateInCalendar,
    LeavePicker,
    ReportPanel,
    TableReport,
    WholeReport,
    ChooseFile,
};

// The names are UTF-8 and randomRun() decodes them as such for the log. The switch has no default,
// so a compiler can warn about an action left out; "?" is what such an action would be logged as.
const char* actionName(Action action)
{
    switch (action) {
    case Action::Newest: return "Последняя запись";
    case Action::Oldest: return "Начало архива";
    case Action::StepBack: return "<<  к началу";
    case Action::StepForward: return " к концу  >>";
    case Action::DateCommand: return "Показать с заданной даты";
    case Action::DateButton: return "Задайте дату";
    case Action::EntryCommand: return "Выбор по № входа";
    case Action::KeysIntoEntryBox: return "keys into EditNVh";
    case Action::KeysIntoEdit1: return "keys into Edit1";
    case Action::FocusElsewhere: return "focus elsewhere";
    case Action::DateByKeys: return "date by keys";
    case Action::DateInCalendar: return "date in the calendar";
    case Action::LeavePicker: return "leave the picker";
    case Action::ReportPanel: return "F4";
    case Action::TableReport: return "Просмотр блока архива из таблицы";
    case Action::WholeReport: return "Просмотр всего архива";
    case Action::ChooseFile: return "file choice";
    }
    return "?";
}

// How often each action comes, out of the sum.
const std::vector<std::pair<Action, int>> kWeights{
    {Action::Newest, 8},          {Action::Oldest, 5},        {Action::StepBack, 10},
    {Action::StepForward, 10},    {Action::DateCommand, 5},   {Action::DateButton, 5},
    {Action::EntryCommand, 6},    {Action::KeysIntoEntryBox, 10}, {Action::KeysIntoEdit1, 5},
    {Action::FocusElsewhere, 6},  {Action::DateByKeys, 5},    {Action::DateInCalendar, 4},
    {Action::LeavePicker, 3},     {Action::ReportPanel, 2},   {Action::TableReport, 4},
    {Action::WholeReport, 2},     {Action::ChooseFile, 5},
};

// Keys a user may press in a number box.
struct Key {
    Qt::Key Code;
    Qt::KeyboardModifiers Modifiers;
    const char* Name;
};

// pressKeys() draws from these twenty entries with equal chance, so a key listed twice (1, 2 and
// Backspace) comes twice as often as the others. Enter and Tab are among them because they can end
// the input and take the focus out of the box. Names are read as Latin-1, so keep them plain
// ASCII.
const std::vector<Key> kKeys{
    {Qt::Key_0, Qt::NoModifier, "0"},         {Qt::Key_1, Qt::NoModifier, "1"},
    {Qt::Key_2, Qt::NoModifier, "2"},         {Qt::Key_3, Qt::NoModifier, "3"},
    {Qt::Key_5, Qt::NoModifier, "5"},         {Qt::Key_7, Qt::NoModifier, "7"},
    {Qt::Key_9, Qt::NoModifier, "9"},         {Qt::Key_1, Qt::NoModifier, "1"},
    {Qt::Key_2, Qt::NoModifier, "2"},         {Qt::Key_A, Qt::NoModifier, "A"},
    {Qt::Key_Z, Qt::NoModifier, "Z"},         {Qt::Key_Return, Qt::NoModifier, "Enter"},
    {Qt::Key_Enter, Qt::KeypadModifier, "keypad Enter"}, {Qt::Key_Tab, Qt::NoModifier, "Tab"},
    {Qt::Key_4, Qt::KeypadModifier, "keypad 4"}, {Qt::Key_0, Qt::KeypadModifier, "keypad 0"},
    {Qt::Key_Backspace, Qt::NoModifier, "Backspace"}, {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
    {Qt::Key_Shift, Qt::NoModifier, "Shift"},  {Qt::Key_Left, Qt::NoModifier, "Left"},
};

}  // namespace

class TestRandomRun : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void randomRun();
    void cleanupTestCase();

private:
    template <typename T = QWidget>
    T* w(const char* name) const
    {
        return test::Control<T>(*window_, name);
    }
    // A hidden control gets no click, as a user could not reach it, and the step then does
    // nothing. viewRunsAllowed() counts on this when it allows no run for a control that was
    // hidden. A null point means the middle of the widget.
    void click(QWidget* widget, QPoint at = QPoint())
    {
        if (widget->isVisible())
            QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    }
    // Gives 0 to count - 1; count must be above zero. Each call takes one number from random_, so
    // adding, removing or reordering calls changes everything that a given seed does afterwards.
    int pick(int count) { return static_cast<int>(random_() % static_cast<std::uint32_t>(count)); }
    Action pickAction();
    // Does one action; `detail` tells what exactly, for the log.
    void perform(Action action, QString* detail);
    void pressKeys(QLineEdit* box, QString* detail);
    void chooseFile(QString* detail);
    void pickDateInCalendar(QString* detail);
    // The checks after a step; the first disagreement, or an empty text.
    QString disagreement(Action action, const QList<BoxSeen>& boxes);
    // A number box or the date picker, shown: leaving it runs a handler.
    bool leaveRunsHandler(const QWidget* control) const;
    // The view runs the step may make: its command's, a date pick's, and one for each
    // control left whose leaving runs the view routine. `exact`: no leave could run one.
    int viewRunsAllowed(Action action, bool* exact) const;

    std::mt19937 random_;
    std::unique_ptr<QTemporaryDir> folder_;
    // Keyed by full path. It serves twice: as the list of paths a caption may name, and at the end
    // as proof that no archive was altered. missing.dat is deliberately not in it.
    std::map<QString, FileSnapshot> files_;  // every archive of the run, as written
    std::vector<QDate> archiveDates_;
    WindowFixture<TForm_main> window_;
    std::unique_ptr<ModalAnswerer> answerer_;
    QStringList pendingNames_;  // names the next open dialogs choose; none left: cancel

    // What the steps before have left, for the rules that span steps.
    bool stepButtonsBefore_ = false;
    // Taken before the step, because the step itself may move the focus or hide the control; the
    // rules need to know what the user started from.
    bool pickerFocusedBefore_ = false;
    bool entryBoxShownBefore_ = false;
    bool pickerShownBefore_ = false;
    // A QPointer, so it turns null instead of dangling if the control is destroyed during the
    // step.
    QPointer<QWidget> focusBefore_;  // the window's focus control before the step
    bool leaveBeforeRunsHandler_ = false;  // and leaving it runs a handler
    int viewRuns_ = 0;               // runs of the view routine during the step
    // Set by the first F4 and never cleared: the panel is expected to stay shown for the rest of
    // the run, whatever later F4 presses do.
    bool panelShown_ = false;
    QString reportBefore_;
};

void TestRandomRun::initTestCase()
{
    const auto seed = static_cast<std::uint32_t>(environmentNumber("ORTIN_RANDOM_SEED", static_cast<int>(kDefaultSeed)));
    qInfo("random run seed %u (ORTIN_RANDOM_SEED repeats it)", seed);
    // Seeding comes before the archives are built, since their records, write position and noise
    // are drawn from the same generator as the steps. A change to the archives therefore also
    // changes the steps of a given seed.
    random_.seed(seed);

    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    const QDate today = QDate::currentDate();
    const auto write = [this](const QString& name, const QByteArray& bytes) {
        const QString path = folder_->filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        // The snapshot is taken after close(), when all the bytes have been handed to the file,
        // and before the window can open it.
        files_[path] = SnapshotFile(QFile::encodeName(path));
    };

    ArchiveBuilder full;
    for (std::size_t slot = 0; slot < kRingRecords; ++slot)
        full.slot(slot, randomRecord(random_, today));
    // A random slot times the record size, so the write position is on a slot boundary and inside
    // the ring, unlike those of the noise files.
    full.writeOffset(static_cast<std::int32_t>(kRecordBytes * (random_() % kRingRecords)));
    write(QStringLiteral("full.dat"), toBytes(full.bytes()));

    ArchiveBuilder partly;
    for (std::size_t slot = 0; slot < 300; ++slot)
        partly.slot(slot, randomRecord(random_, today));
    // Slots 0 to 299 are filled, so the write position is the start of slot 300, just past the
    // last record.
    partly.writeOffset(300 * kRecordBytes);
    write(QStringLiteral("partly filled.dat"), toBytes(partly.bytes()));

    QByteArray noise(static_cast<qsizetype>(kFileBytes), '\0');
    for (char& byte : noise)
        byte = static_cast<char>(random_());
    write(QStringLiteral("noise.dat"), noise);
    // Write positions outside the ring or off the slots.
    QByteArray farOff = noise;
    farOff.replace(static_cast<qsizetype>(kWriteOffsetAt), 4, QByteArray("\xff\xff\xff\x7f", 4));
    write(QStringLiteral("far off.dat"), farOff);
    // The first 1000 bytes of the noise: a file that exists and opens but ends too early.
    write(QStringLiteral("short.dat"), noise.left(1000));
    write(QStringLiteral("empty.dat"), toBytes(ArchiveBuilder().fillAll().writeOffset(255).bytes()));
    // The same bytes as full.dat, so that only the file name can be the reason for refusing it.
    write(QStringLiteral("wrong.txt"), toBytes(full.bytes()));

    // Ten dates, while randomRecord() goes back at most seven days: the dates eight and nine days
    // ago do not occur in the records it makes, so searches for them are there to miss.
    for (int day = 0; day < 10; ++day)
        archiveDates_.push_back(today.addDays(-day));
}

// The window closes first, while the answerer can still deal with a message box and the archives
// still exist. The folder goes last, and its files with it.
void TestRandomRun::cleanupTestCase()
{
    window_.close();
    answerer_.reset();
    folder_.reset();
}

// Draws a number below the sum of the weights and walks the list, taking off each weight until the
// rest falls inside one. The weights add up to 95; a draw of 14 passes Newest (8, leaving 6) and
// Oldest (5, leaving 1) and stops at StepBack, which thus owns 13 to 22.
Action TestRandomRun::pickAction()
{
    int total = 0;
    for (const auto& [action, weight] : kWeights)
        total += weight;
    int draw = pick(total);
    for (const auto& [action, weight] : kWeights) {
        if (draw < weight)
            return action;
        draw -= weight;
    }
    // Not reached, since the draw is below the total; it only gives every path a return value.
    return Action::Newest;
}

void TestRandomRun::pressKeys(QLineEdit* box, QString* detail)
{
    click(box);
    const int count = 1 + pick(4);
    // One to four keys, but none after the box has lost the focus. keyClick() sends to the widget
    // it is given, so without this check keys typed after an Enter or Tab would still go into a
    // box the user has left.
    for (int i = 0; i < count && box->hasFocus(); ++i) {
        const Key& key = kKeys[static_cast<std::size_t>(pick(static_cast<int>(kKeys.size())))];
        *detail += QLatin1Char(' ') + QLatin1String(key.Name);
        QTest::keyClick(box, key.Code, key.Modifiers);
    }
}

void TestRandomRun::chooseFile(QString* detail)
{
    static const std::array<const char*, 9> kChoices{"full.dat", "full.dat",    "partly filled.dat",
                                                    "noise.dat", "far off.dat", "short.dat",
                                                    "empty.dat", "missing.dat", "wrong.txt"};
    // One more than the list holds: the values 0 to 8 name a file and 9 cancels the dialog.
    // full.dat is listed twice and so comes in two choices out of ten.
    const int choice = pick(static_cast<int>(kChoices.size()) + 1);
    // Names the last choice did not use up must not answer the dialog of this one. The new names
    // have to be queued before the dialog is opened below, because the answerer takes them while
    // it is open.
    pendingNames_.clear();
    if (choice < static_cast<int>(kChoices.size())) {
        const QString name = QString::fromLatin1(kChoices[static_cast<std::size_t>(choice)]);
        *detail = name;
        pendingNames_ << folder_->filePath(name);
        // Half the time a second dialog, if one follows the wrong name, gets a good archive;
        // otherwise the queue is empty by then and the dialog is cancelled.
        if (name == QLatin1String("wrong.txt") && pick(2) == 0)
            pendingNames_ << folder_->filePath(QStringLiteral("full.dat"));  // then the right one
    } else {
        *detail = QStringLiteral("cancelled");
    }
    // The menu action and F3 are two ways to the same dialog. The key goes to the focused control,
    // as a real one would, or to the window when nothing has the focus.
    if (pick(2) == 0)
        w<QAction>("AOpenFile")->trigger();
    else
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window_.get(), Qt::Key_F3);
}

void TestRandomRun::pickDateInCalendar(QString* detail)
{
    auto* picker = w<QDateEdit>("DateTimePicker2");
    // Nothing is done and the detail stays empty, so the log shows this action without a date.
    if (!picker->isVisible() || picker->hasFocus())
        return;
    // The calendar opens on the picker's date; a user moves it there in the calendar.
    const QDate date = pick(5) == 0 ? QDate(2018, 5, 24) : archiveDates_[static_cast<std::size_t>(pick(10))];
    picker->setDate(date);
    *detail = date.toString(Qt::ISODate);
    // Near the right edge, where the arrow that opens the calendar is. The other picker actions
    // click at x = 5, in the date text, and so do not open it.
    click(picker, QPoint(picker->width() - 4, picker->height() / 2));
    QCalendarWidget* calendar = picker->calendarWidget();
    // calendarWidget() is null when the editor has no calendar popup. Otherwise the popup gets up
    // to two seconds to appear before the step is given up.
    if (calendar == nullptr || !QTest::qWaitFor([calendar] { return calendar->isVisible(); }, 2000))
        return;
    // One time in four the choice moves a day on before it is confirmed by the Return below, so
    // the date picked is then a day later than the logged one: 24 May in the log means 25 May.
    QTest::keyClick(QApplication::focusWidget(), pick(4) == 0 ? Qt::Key_Right : Qt::Key_Return);
    if (calendar->isVisible())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// Each case does only what a user could do and checks nothing; disagreement() judges the result.
// The detail string must start empty, because pressKeys() appends to it.
void TestRandomRun::perform(Action action, QString* detail)
{
    auto* picker = w<QDateEdit>("DateTimePicker2");
    switch (action) {
    case Action::Newest: click(w("Button8")); break;
    case Action::Oldest: click(w("Button9")); break;
    case Action::StepBack: click(w("Button6")); break;
    case Action::StepForward: click(w("Button5")); break;
    case Action::DateCommand: click(w("Button4")); break;
    case Action::DateButton: click(w("Button3")); break;
    case Action::EntryCommand: click(w("Button7")); break;
    case Action::KeysIntoEntryBox:
        if (w("EditNVh")->isVisible())
            pressKeys(w<QLineEdit>("EditNVh"), detail);
        break;
    case Action::KeysIntoEdit1: pressKeys(w<QLineEdit>("Edit1"), detail); break;
    case Action::FocusElsewhere:
        switch (pick(3)) {
        case 0:
            *detail = QStringLiteral("table");
            click(w<QTableWidget>("StringGrid1")->viewport(), QPoint(5 + pick(300), 5 + pick(300)));
            break;
        case 1:
            *detail = QStringLiteral("report box");
            click(w<QPlainTextEdit>("RichEdit1")->viewport());
            break;
        default:
            *detail = QStringLiteral("Tab");
            if (QWidget* focused = QApplication::focusWidget())
                QTest::keyClick(focused, Qt::Key_Tab);
            break;
        }
        break;
    case Action::DateByKeys:
        if (picker->isVisible()) {
            click(picker, QPoint(5, picker->height() / 2));
            const bool up = pick(2) == 0;
            *detail = up ? QStringLiteral("Up") : QStringLiteral("Down");
            if (picker->hasFocus())
                QTest::keyClick(picker, up ? Qt::Key_Up : Qt::Key_Down);
        }
        break;
    case Action::DateInCalendar: pickDateInCalendar(detail); break;
    case Action::LeavePicker:
        if (picker->isVisible()) {
            click(picker, QPoint(5, picker->height() / 2));
            click(w<QTableWidget>("StringGrid1")->viewport(), QPoint(5, 5));
        }
        break;
    case Action::ReportPanel:
        // panelShown_ records what F4 should do, not what it did; disagreement() compares it with
        // the real panel.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window_.get(), Qt::Key_F4);
        panelShown_ = true;
        break;
    case Action::TableReport: click(w("But1")); break;
    case Action::WholeReport: click(w("But3")); break;
    case Action::ChooseFile: chooseFile(detail); break;
    }
    // A calendar left open would take the next clicks.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
}

// Asked before the step, since a control hidden during it would no longer count. A null pointer,
// meaning no focus, gives false.
bool TestRandomRun::leaveRunsHandler(const QWidget* control) const
{
    return control != nullptr && control->isVisible()
           && (control == w("Edit1") || control == w("EditNVh") || control == w("DateTimePicker2"));
}

// Adds up the runs from four sources, using only the state saved before the step. StepForward with
// the buttons enabled and the focus in Edit1 gives 1 for the command and 1 for the leave, so at
// most 2; with the focus in the table it must be exactly 1. Commands not listed, such as a file
// choice or a table report, add nothing.
int TestRandomRun::viewRunsAllowed(Action action, bool* exact) const
{
    int command = 0;
    int pick = 0;
    int entered = 0;  // a box or the picker the step goes into and may leave again
    switch (action) {
    case Action::Newest:
    case Action::Oldest: command = 1; break;
    case Action::StepBack:
    case Action::StepForward: command = stepButtonsBefore_ ? 1 : 0; break;
    // One run for each block of 16 records in the ring. The count is only an upper limit, as a
    // report that fails part way runs fewer.
    case Action::WholeReport: command = panelShown_ ? kRingRecords / 16 : 0; break;
    case Action::KeysIntoEntryBox: entered = entryBoxShownBefore_ ? 1 : 0; break;
    case Action::KeysIntoEdit1: entered = 1; break;
    case Action::LeavePicker: entered = pickerShownBefore_ ? 1 : 0; break;
    case Action::DateByKeys:
    case Action::DateInCalendar: pick = pickerShownBefore_ ? 1 : 0; break;
    default: break;
    }
    // Leaving a control may run the view but need not, so any possible leave or pick turns the
    // count into an upper limit.
    const int left = leaveBeforeRunsHandler_ ? 1 : 0;
    *exact = left == 0 && entered == 0 && pick == 0 && action != Action::WholeReport;
    return command + pick + entered + left;
}

// The checks go from general to particular, and only the first failure is told, so a later rule
// can rely on those before it. They read the live window, so this must run before the next step
// changes it.
QString TestRandomRun::disagreement(Action action, const QList<BoxSeen>& boxes)
{
    // The focus is never left on a hidden control: the next click would leave it and
    // run its handler, which the user never asked for.
    for (const QWidget* focus : {window_->focusWidget(), QApplication::focusWidget()}) {
        if (focus != nullptr && !focus->isVisible())
            return QStringLiteral("the focus is on the hidden control ") + focus->objectName();
    }
    // The view routine runs only where a command, a date pick or a leave asks for it.
    bool exact = false;
    const int allowed = viewRunsAllowed(action, &exact);
    if (viewRuns_ > allowed || (exact && viewRuns_ != allowed))
        return QStringLiteral("the view routine ran %1 times where %2 %3 allowed (focus before: %4)")
            .arg(viewRuns_)
            .arg(exact ? QStringLiteral("exactly") : QStringLiteral("at most"))
            .arg(allowed)
            .arg(focusBefore_ ? focusBefore_->objectName() : QStringLiteral("none"));
    // A picker that was shown and is hidden after a date pick means that the pick was taken, so at
    // least one view must have run for it.
    if ((action == Action::DateByKeys || action == Action::DateInCalendar) && pickerShownBefore_
        && w("DateTimePicker2")->isHidden() && viewRuns_ < 1)
        return QStringLiteral("a picked date was not searched");

    if (answerer_->unexpected() != 0)
        return QStringLiteral("a modal widget left unanswered: neither a message box nor the open dialog, or one "
                              "that did not take its answer");
    if (QApplication::activeModalWidget() != nullptr)
        return QStringLiteral("a modal widget is still open");

    const ViewState& state = window_->viewState();
    if (state.StepBack || state.StepForward || state.EntryFilterMode || state.DateSearchPending)
        return QStringLiteral("a one-shot flag is still set");

    const auto* grid = w<QTableWidget>("StringGrid1");
    const QString caption = w<QLabel>("Label1")->text();
    // RowsShown above zero means that a view has filled the table. Until then the window must
    // still look as it did at the start: the start caption, four empty header texts and 16 rows.
    if (state.RowsShown > 0) {
        if (grid->rowCount() != state.RowsShown)
            return QStringLiteral("the table has %1 rows, RowsShown is %2").arg(grid->rowCount()).arg(state.RowsShown);
        if (TableHeader(*window_) != kTableHeaderTexts)
            return QStringLiteral("header after a view: ") + TableHeader(*window_).join(u'|');
        bool known = false;
        for (const auto& [path, file] : files_)
            known = known || caption.startsWith(kCaptionStart + path);
        // missing.dat is allowed on its own because it is never written and so is not in files_.
        if (!known && !caption.startsWith(kCaptionStart + folder_->filePath(QStringLiteral("missing.dat"))))
            return QStringLiteral("caption after a view: ") + caption;
    } else if (caption != kStartCaption || TableHeader(*window_) != QStringList(4, QString()) || grid->rowCount() != 16) {
        return QStringLiteral("before any view the caption, header or rows changed: ") + caption;
    }

    // The two step buttons work as a pair. The rules below follow them from step to step: only the
    // entry command may disable them, and only a plain view or a date search may enable them.
    const bool stepButtons = w("Button5")->isEnabled();
    if (w("Button6")->isEnabled() != stepButtons)
        return QStringLiteral("Button5 and Button6 differ");
    if (action == Action::EntryCommand && stepButtons)
        return QStringLiteral("the step buttons are enabled after \"Выбор по № входа\"");
    if (stepButtonsBefore_ && !stepButtons && action != Action::EntryCommand)
        return QStringLiteral("the step buttons were disabled by something else than \"Выбор по № входа\"");
    // Besides the commands that show a plain view, any action may do it if the picker had the
    // focus, since leaving the picker can start its search.
    const bool mayShowPlainView = action == Action::Newest || action == Action::Oldest
                                  || action == Action::WholeReport || action == Action::DateByKeys
                                  || action == Action::DateInCalendar || action == Action::LeavePicker
                                  || pickerFocusedBefore_;
    if (!stepButtonsBefore_ && stepButtons && !mayShowPlainView)
        return QStringLiteral("the step buttons were enabled without a plain view or a date match");
    // With a message box the command may have failed, so the full result is demanded only without
    // one: 16 rows, enabled step buttons and a caption that is exactly the prefix and the path.
    if ((action == Action::Newest || action == Action::Oldest) && boxes.isEmpty()) {
        const QString expected =
            kCaptionStart + QFile::decodeName(QByteArray::fromStdString(state.ArchiveFileName));
        if (!stepButtons || caption != expected || state.RowsShown != 16)
            return QStringLiteral("a block command without a message did not show its block: ") + caption;
    }

    if (w("Label4")->isVisible() != w("EditNVh")->isVisible())
        return QStringLiteral("Label4 and EditNVh differ");
    if (action == Action::EntryCommand && !w("EditNVh")->isVisible())
        return QStringLiteral("EditNVh hidden after \"Выбор по № входа\"");
    if (w<QLineEdit>("EditNVh")->text().size() > 3)
        return QStringLiteral("EditNVh holds more than 3 characters");
    if (w("DateTimePicker2")->isVisible() && !w("Button3")->isVisible())
        return QStringLiteral("the date picker is shown without \"Задайте дату\"");
    if (w("GroupBoxPrint")->isVisible() != panelShown_)
        return QStringLiteral("the report panel is %1").arg(panelShown_ ? "hidden" : "shown");
    if (w("RichEdit2")->isVisible())
        return QStringLiteral("RichEdit2 shown");

    const QString report = w<QPlainTextEdit>("RichEdit1")->toPlainText();
    // Splitting an empty text still gives one empty line, so first() is valid. at(3) is reached
    // only after the line count has been found right, so keep the size test first in the
    // conditions below.
    const QStringList lines = report.split(u'\n');
    if (action == Action::WholeReport && panelShown_) {
        if (boxes.isEmpty() && (lines.size() != kReportLines || !lines.first().startsWith(kCaptionStart)
                                || lines.at(3) != kReportHeaderLineText || state.RowsShown != 16))
            return QStringLiteral("whole-archive report of %1 lines").arg(lines.size());
        // After a message the box may hold its old text or a complete report, but nothing in
        // between.
        if (!boxes.isEmpty() && report != reportBefore_ && lines.size() != kReportLines)
            return QStringLiteral("a failed whole-archive report changed the report box");
    } else if (action == Action::TableReport && panelShown_) {
        // Four lines stand before the rows, the last of them the header: with 16 rows shown the
        // report has 20 lines.
        if (lines.size() != 4 + state.RowsShown || lines.first() != caption
            || lines.at(3) != TableHeader(*window_).join(QStringLiteral("\t\t")))
            return QStringLiteral("table report of %1 lines for %2 rows").arg(lines.size()).arg(state.RowsShown);
    } else if (report != reportBefore_) {
        // This also covers the two report commands while the panel is hidden: their buttons get no
        // click, so the text must stay the same.
        return QStringLiteral("the report box changed without a report command");
    }
    return {};
}

// Each step saves the state, acts, collects the message boxes, logs the step and only then checks
// it. The first disagreement ends the run, because later steps would start from a window that is
// already wrong.
void TestRandomRun::randomRun()
{
    const int steps = environmentNumber("ORTIN_RANDOM_STEPS", kDefaultSteps);
    QVERIFY(window_.open());
    // Connected once, after the window exists; the counter is set back to zero before each step,
    // so it counts the runs of that step alone.
    connect(window_.get(), &TForm_main::viewRan, this, [this] { ++viewRuns_; });
    answerer_ = std::make_unique<ModalAnswerer>();
    answerer_->answerByKind([this](QFileDialog* dialog) {
        if (pendingNames_.isEmpty())
            dialog->reject();
        else
            TypeName(pendingNames_.takeFirst())(dialog);
    });

    std::deque<QString> recent;  // the last steps, shown when one fails
    std::map<QString, int> boxCounts;
    QElapsedTimer clock;
    clock.start();
    for (int step = 0; step < steps; ++step) {
        // These values must be read before perform(), which may change every one of them.
        stepButtonsBefore_ = w("Button5")->isEnabled();
        pickerFocusedBefore_ = w("DateTimePicker2")->hasFocus();
        entryBoxShownBefore_ = w("EditNVh")->isVisible();
        pickerShownBefore_ = w("DateTimePicker2")->isVisible();
        focusBefore_ = window_->focusWidget();
        leaveBeforeRunsHandler_ = leaveRunsHandler(focusBefore_);
        viewRuns_ = 0;
        reportBefore_ = w<QPlainTextEdit>("RichEdit1")->toPlainText();

        const Action action = pickAction();
        QString detail;
        perform(action, &detail);
        const QList<BoxSeen> boxes = answerer_->takeBoxes();
        for (const BoxSeen& box : boxes)
            ++boxCounts[box.Text];

        QString line = QStringLiteral("%1: %2 %3").arg(step).arg(QString::fromUtf8(actionName(action)), detail);
        for (const BoxSeen& box : boxes)
            line += QStringLiteral(" [%1]").arg(box.Text);
        // Logged before the check, so the failing step is the last line shown. With 25 lines kept,
        // a failure at step 40 lists steps 16 to 40.
        recent.push_back(line);
        if (recent.size() > 25)
            recent.pop_front();

        const QString wrong = disagreement(action, boxes);
        if (!wrong.isEmpty()) {
            QStringList log(recent.begin(), recent.end());
            QFAIL(qPrintable(QStringLiteral("step %1: %2\nlast steps:\n%3").arg(step).arg(wrong, log.join(u'\n'))));
        }
        // A box that closed gives the window back its activation: the desktop does
        // that some time later, and without one it is done here.
        QVERIFY2(window_.activate(), qPrintable(QStringLiteral("step %1: window inactive").arg(step)));
    }

    // The archives were only ever read.
    for (const auto& [path, file] : files_)
        QVERIFY2(SnapshotFile(QFile::encodeName(path)) == file, qPrintable(path));
    // Choosing a missing archive must not create it.
    QVERIFY(!QFile::exists(folder_->filePath(QStringLiteral("missing.dat"))));

    // How often each message came, so that a reader can see which paths the run reached. Texts are
    // cut to 40 characters and put on one line.
    QStringList seen;
    for (const auto& [text, count] : boxCounts)
        seen << QStringLiteral("%1 × %2").arg(count).arg(text.left(40).replace(u'\n', u' '));
    qInfo("%d steps in %lld ms; boxes: %s", steps, static_cast<long long>(clock.elapsed()),
          qPrintable(seen.join(QStringLiteral("; "))));
}

ORTIN_WINDOW_TEST_MAIN(TestRandomRun)
#include "tst_random_run.moc"
