// The main window as a user meets it: start state, layout, the archive file choice
// through the real dialog, the block commands and their captions, load failures,
// the shortcuts, and a failure that escapes a handler.
#include "archive_builder.h"
#include "record_texts.h"
#include "tform_main.h"
#include "typing_limit.h"
#include "window_test_main.h"
#include "window_test_support.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <sys/stat.h>

#include <memory>
#include <stdexcept>

using namespace ortin;
using namespace ortin::test;

namespace {

// Slot 99 for offset 800 means eight units of offset per slot: 800 / 8 = 100 is the slot written
// next, so the newest record is the one just below it. Change this value together with the two
// slot constants that follow.
constexpr std::int32_t kWriteOffset = 800;  // the newest record lies in slot 99
constexpr int kNewestSlot = 99;
// A block lists its newest record first, so slot numbers fall from row to row. The oldest record
// sits at slot 100, right after the newest in the ring, and therefore ends its block: 115 - 15 =
// 100.
constexpr int kOldestBlockFirstSlot = 115;  // slots 115 down to 100
// 992 slots make exactly 62 blocks of 16. That is why stepping back from the newest block lands
// precisely on slot 115 and one step more returns to 99, with no partial block.
constexpr int kRing = 992;

// The size is passed along with the pointer, so the conversion does not stop at a zero byte inside
// the text.
QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Expected rows are built with RecordCellTexts instead of literals, so these tests check that the
// window shows the right record in the right row. They do not pin the wording of the cells.
QStringList cellTexts(const ArchiveRecord& record)
{
    QStringList cells;
    for (const std::string& cell : RecordCellTexts(record))
        cells << fromUtf8(cell);
    return cells;
}

// The expected rows come from SlotRecord, so this ring has to hold exactly those records. A test
// that wants a different record builds its own bytes and rewrites the file.
std::vector<std::uint8_t> fullRing()
{
    return ArchiveBuilder().fillAll().writeOffset(kWriteOffset).bytes();
}

}  // namespace

// Qt Test runs each private slot as a test, with init before it and cleanup after it. A slot whose
// name ends in _data supplies the rows of its partner, and init and cleanup run again for each
// row, so no row sees the window or archive file left by another.
class TestBrowseWindow : public QObject {
    Q_OBJECT

private:
    WindowFixture<TForm_main> window_;
    std::unique_ptr<TempArchiveFile> archive_;

    // Controls are looked up by object name in the currently open window, so a returned pointer is
    // good only until cleanup closes that window. Leaving out the type gives a plain QWidget,
    // enough for geometry, font, palette and visibility.
    template <typename T = QWidget>
    T* w(const char* name) const
    {
        return test::Control<T>(*window_, name);
    }

    QString archivePath() const { return QString::fromStdString(archive_->pathString()); }
    QString plainCaption() const { return QStringLiteral("Архив: файл ") + archivePath(); }

    // The click is delivered as mouse events rather than by calling a handler, so a disabled
    // button ignores it and the test then fails on the unchanged window.
    void press(const char* button) { QTest::mouseClick(w<QPushButton>(button), Qt::LeftButton); }

    // Presses a button that is expected to end its run with a message box.
    BoxSeen pressExpectingMessage(const char* button)
    {
        BoxSeen seen;
        // The answers have to be queued before the press: a modal box keeps the click from
        // returning until it is closed, so nothing after the press could answer it.
        ModalAnswerer script({AnswerMessageBox(&seen)});
        press(button);
        // QVERIFY expands to a plain return, which does not compile in a function that returns a
        // value, hence the lambda. A failure is still recorded, but only the lambda is left and
        // the caller gets whatever was seen so far.
        [&] { QVERIFY(script.finished()); }();
        return seen;
    }

    // Checks a whole block, given the slot of its first row. The comparisons return from this
    // helper alone, so after a mismatch the calling test is marked failed but carries on with its
    // next statement.
    void verifyBlock(int firstSlot)
    {
        const auto* grid = w<QTableWidget>("StringGrid1");
        QCOMPARE(grid->rowCount(), 16);
        QCOMPARE(window_->viewState().RowsShown, 16);
        QCOMPARE(TableHeader(*window_), kTableHeaderTexts);
        for (int row = 0; row < 16; ++row) {
            // The ring size is added first because the remainder of a negative number is negative
            // in C++. With firstSlot 5, row 6 gives (5 - 6 + 992) % 992 = 991; with firstSlot 115,
            // row 15 gives 1092 % 992 = 100.
            const auto slot = static_cast<std::size_t>((firstSlot - row + kRing) % kRing);
            QCOMPARE(TableRow(*window_, row), cellTexts(SlotRecord(slot)));
        }
    }

private slots:
    // The archive file is made here but the window is not told about it. A test that needs records
    // calls ChooseArchive itself, which lets startState and the dialog tests begin with no file
    // chosen.
    void init()
    {
        archive_ = std::make_unique<TempArchiveFile>(fullRing(), "arhiv1.dat");
        QVERIFY(window_.open());
    }

    // The window goes first, so it is already closed when the temporary file it may have been
    // reading is removed.
    void cleanup()
    {
        window_.close();
        archive_.reset();
    }

    void startState()
    {
        QCOMPARE(window_->windowTitle(), QStringLiteral("Документирование архива ОРТИН-4"));
        QCOMPARE(window_->objectName(), QStringLiteral("Form_main"));
        QCOMPARE(w<QDateEdit>("DateTimePicker2")->date(), QDate::currentDate());
        QCOMPARE(w<QLineEdit>("Edit1")->text(), QString());
        QCOMPARE(w<QLineEdit>("EditNVh")->text(), QStringLiteral("1"));
        QCOMPARE(w<QLabel>("Label1")->text(), QStringLiteral("Документирование"));
        QVERIFY(!w("Button5")->isEnabled());
        QVERIFY(!w("Button6")->isEnabled());

        const auto* grid = w<QTableWidget>("StringGrid1");
        QCOMPARE(grid->rowCount(), 16);  // 17 with the header row
        QCOMPARE(grid->columnCount(), 4);
        QVERIFY(!grid->verticalHeader()->isVisible());
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid->selectionMode(), QAbstractItemView::ContiguousSelection);
        // Header and cells stay blank until a block is loaded; verifyBlock expects the real header
        // texts after that.
        QCOMPARE(TableHeader(*window_), QStringList(4, QString()));
        for (int row = 0; row < grid->rowCount(); ++row)
            QCOMPARE(TableRow(*window_, row), QStringList(4, QString()));
        QCOMPARE(grid->horizontalHeader()->sectionSize(0), 110);
        QCOMPARE(grid->horizontalHeader()->sectionSize(1), 83);
        QCOMPARE(grid->horizontalHeader()->sectionSize(2), 100);
        QCOMPARE(grid->horizontalHeader()->sectionSize(3), 106);
        // The grid has its 16 rows from the start, so its row count cannot tell whether anything
        // was loaded. RowsShown can: it is 0 here and 16 once a block is displayed.
        QCOMPARE(window_->viewState().RowsShown, 0);

        // The control's name is passed as the failure message, since in a loop the reported source
        // position is the same for each name.
        for (const char* hidden : {"Label4", "Button3", "DateTimePicker2", "EditNVh", "GroupBoxPrint", "RichEdit2"})
            QVERIFY2(!w(hidden)->isVisible(), hidden);
        for (const char* shown : {"Label1", "StringGrid1", "ToolBar1", "RichEdit1", "GroupBox3", "Button8", "Button9",
                                  "Edit1", "Button6", "Button5", "Button4", "Button7"})
            QVERIFY2(w(shown)->isVisible(), shown);
    }

    void windowSize_scrollsWhenSmallerToolBarFollowsWidth()
    {
        auto* scroll = w<QScrollArea>("ScrollArea");
        QCOMPARE(scroll->widget()->size(), QSize(856, 611));
        QVERIFY(!scroll->horizontalScrollBar()->isVisible());
        QVERIFY(!scroll->verticalScrollBar()->isVisible());

        // 500 by 300 is below the 856 by 611 content in both directions, so both scroll bars are
        // needed. They appear only when the resize has been processed, which is why the next check
        // polls instead of looking once.
        window_->resize(500, 300);
        QTRY_VERIFY(scroll->horizontalScrollBar()->isVisible());
        QVERIFY(scroll->verticalScrollBar()->isVisible());
        QCOMPARE(w("StringGrid1")->geometry(), QRect(8, 44, 409, 429));  // nothing shrinks

        window_->resize(1100, 700);
        // Only the tool bar follows the viewport when the window grows; the group box checked next
        // must keep its place and size.
        QTRY_COMPARE(w("ToolBar1")->width(), scroll->viewport()->width());
        QCOMPARE(w("GroupBox3")->geometry(), QRect(480, 88, 313, 169));  // nothing is anchored
    }

    void commandsMenuAndToolBar()
    {
        auto* open = w<QAction>("AOpenFile");
        auto* print = w<QAction>("APrint");
        QCOMPARE(open->text(), QStringLiteral("Задать имя файла архива"));
        QCOMPARE(open->shortcut(), QKeySequence(Qt::Key_F3));
        QCOMPARE(print->text(), QStringLiteral("Печать"));
        QCOMPARE(print->shortcut(), QKeySequence(Qt::Key_F4));
        QCOMPARE(w<QToolButton>("ToolButton7")->defaultAction(), open);
        QCOMPARE(w<QToolButton>("ToolButton6")->defaultAction(), print);
        QCOMPARE(w<QToolButton>("ToolButton7")->size(), QSize(23, 22));
        QCOMPARE(w("ToolButton8")->width(), 33);  // the separator
        QCOMPARE(w("ToolBar1")->height(), 29);

        auto* menu = w<QMenu>("N1File");
        QCOMPARE(menu->title(), QStringLiteral("Файл"));
        QCOMPARE(w<QMenuBar>("MainMenu1")->actions(), QList<QAction*>{menu->menuAction()});
        // The extra parentheses keep the comma inside the braces from being taken as a separator
        // of macro arguments. The one-element list above has no such comma and needs none.
        QCOMPARE(menu->actions(), (QList<QAction*>{w<QAction>("N1"), w<QAction>("PrintF")}));
        // Qt menus show the part of a text after the tab in the shortcut column. Here it is just
        // part of the caption; the key sequences checked above belong to AOpenFile and APrint.
        QCOMPARE(w<QAction>("N1")->text(), QStringLiteral("Задать имя файла архива\tF3"));
        QCOMPARE(w<QAction>("PrintF")->text(), QStringLiteral("Печать\tF4"));

        // The spy listens to APrint while the menu item PrintF is triggered, so a count of 1
        // proves that the menu entry passes the command on, and does so once.
        QSignalSpy printed(print, &QAction::triggered);
        w<QAction>("PrintF")->trigger();
        QCOMPARE(printed.count(), 1);
    }

    void tooltipsOnlyOnFourControls()
    {
        QStringList withTips;
        // This walks through the widgets Qt creates inside its own controls as well, so a tip on
        // one of those would show up as an additional entry and fail the comparison.
        for (const QWidget* widget : window_->findChildren<QWidget*>()) {
            if (!widget->toolTip().isEmpty())
                withTips << widget->objectName();
        }
        // findChildren returns widgets in object tree order, which depends on how the form is
        // built. Sorting makes the comparison independent of that.
        withTips.sort();
        QCOMPARE(withTips, (QStringList{"Button5", "Button6", "ToolButton6", "ToolButton7"}));
        QCOMPARE(w("ToolButton7")->toolTip(), QStringLiteral("Задать имя файла архива"));
        QCOMPARE(w("ToolButton6")->toolTip(), QStringLiteral("Документирование архива"));
        QCOMPARE(w("Button6")->toolTip(), QStringLiteral("Назад на 1 блок"));
        QCOMPARE(w("Button5")->toolTip(), QStringLiteral("Вперед на 1 блок"));
    }

    // The row name doubles as the object name of the control to look up, so it must match exactly.
    // Each rectangle is relative to the parent named in the row, not to the window.
    void controlLayout_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        const QString window = QStringLiteral("ClientArea");
        QTest::newRow("StringGrid1") << window << QRect(8, 44, 409, 429) << QString();
        QTest::newRow("RichEdit1") << window << QRect(8, 480, 457, 121) << QString();
        QTest::newRow("RichEdit2") << window << QRect(40, 480, 457, 121) << QString();
        QTest::newRow("GroupBox3") << window << QRect(480, 88, 313, 169) << "Просмотр файла архива";
        QTest::newRow("GroupBoxPrint") << window << QRect(480, 264, 241, 177) << "Документирование архива";
        QTest::newRow("Label4") << "GroupBox3" << QRect(206, 140, 51, 13) << "№ входа";
        QTest::newRow("Button8") << "GroupBox3" << QRect(40, 16, 121, 25) << "Последняя запись";
        QTest::newRow("Button9") << "GroupBox3" << QRect(45, 48, 100, 25) << "Начало архива";
        QTest::newRow("Edit1") << "GroupBox3" << QRect(167, 16, 106, 21) << QString();
        QTest::newRow("Button6") << "GroupBox3" << QRect(48, 80, 89, 25) << "<<  к началу";
        QTest::newRow("Button5") << "GroupBox3" << QRect(136, 80, 97, 25) << " к концу  >>";
        QTest::newRow("Button4") << "GroupBox3" << QRect(8, 112, 177, 25) << "Показать с заданной даты";
        QTest::newRow("Button3") << "GroupBox3" << QRect(8, 136, 105, 25) << "Задайте дату";
        QTest::newRow("DateTimePicker2") << "GroupBox3" << QRect(111, 136, 74, 21) << QString();
        QTest::newRow("Button7") << "GroupBox3" << QRect(192, 112, 113, 25) << "Выбор по № входа";
        QTest::newRow("EditNVh") << "GroupBox3" << QRect(272, 140, 33, 21) << "1";
        QTest::newRow("But1") << "GroupBoxPrint" << QRect(8, 48, 225, 25) << "Просмотр блока архива из таблицы";
        QTest::newRow("But3") << "GroupBoxPrint" << QRect(40, 16, 153, 25) << "Просмотр всего архива";
        // Captions are compared character by character, so the trailing space here and the doubled
        // and leading spaces in the Button5 and Button6 rows are part of the expected text.
        QTest::newRow("But5") << "GroupBoxPrint" << QRect(72, 80, 89, 25) << "Печать ";
    }

    // The caption is read according to the control's type. Types without a branch, such as the
    // grid, the report boxes and the date field, have only parent and geometry checked, and their
    // empty text column is not used.
    void controlLayout()
    {
        QFETCH(QString, parent);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        const QWidget* control = w(QTest::currentDataTag());
        QCOMPARE(control->parentWidget()->objectName(), parent);
        if (QTest::currentDataTag() == QByteArray("DateTimePicker2")) {
            // Wider where its whole date (dd.MM.yyyy) needs it, short of "№ входа" beside it.
            QCOMPARE(control->pos(), geometry.topLeft());
            QCOMPARE(control->height(), geometry.height());
            QVERIFY(control->width() >= geometry.width());
            // Both controls sit in GroupBox3, so their coordinates compare directly.
            // QRect::right() is left + width - 1: from x = 111 the field may be up to 95 wide,
            // ending at 205, because Label4 starts at 206.
            QVERIFY(control->geometry().right() < w("Label4")->x());
        } else {
            QCOMPARE(control->geometry(), geometry);
        }
        if (const auto* button = qobject_cast<const QAbstractButton*>(control))
            QCOMPARE(button->text(), text);
        else if (const auto* label = qobject_cast<const QLabel*>(control))
            QCOMPARE(label->text(), text);
        else if (const auto* box = qobject_cast<const QGroupBox*>(control))
            QCOMPARE(box->title(), text);
        else if (const auto* edit = qobject_cast<const QLineEdit*>(control))
            QCOMPARE(edit->text(), text);
    }

    void fontsAndColours()
    {
        const QColor teal(0, 128, 128);
        for (const char* name : {"GroupBox3", "GroupBoxPrint", "Label4"}) {
            QVERIFY2(w(name)->font().bold(), name);
            QCOMPARE(w(name)->palette().color(QPalette::WindowText), teal);
        }
        // Buttons inside the boxes take the boxes' bold font but not their colour.
        QVERIFY(w("Button8")->font().bold());
        QVERIFY(w("But1")->font().bold());
        QVERIFY(w("Button8")->palette().color(QPalette::ButtonText) != teal);
        // A child takes its parent's font and palette in Qt unless it sets its own. These three
        // sit in a bold teal box, so regular black text shows that they override both.
        for (const char* name : {"Edit1", "EditNVh", "DateTimePicker2"}) {
            QVERIFY2(!w(name)->font().bold(), name);
            QCOMPARE(w(name)->palette().color(QPalette::Text), QColor(Qt::black));
        }
        QVERIFY(!w("StringGrid1")->font().bold());
        QCOMPARE(w("StringGrid1")->palette().color(QPalette::Base), QColor(Qt::white));
        // pointSize() returns -1 for a font whose size was set in pixels, so this also requires
        // the grid's font to be given in points.
        QCOMPARE(w("StringGrid1")->font().pointSize(), 8);
    }

    // The focus chain is a ring through the window's widgets, including hidden ones and ones that
    // take no focus. The walk keeps the first occurrence of each expected name and skips the rest,
    // so only the relative order is tested.
    void tabOrder()
    {
        const QStringList expected{"StringGrid1", "RichEdit1", "Button8", "Button9", "Edit1", "Button6",
                                   "Button5", "Button4", "Button3", "DateTimePicker2", "Button7", "EditNVh",
                                   "But1", "But3", "But5", "RichEdit2"};
        QStringList chain;
        QWidget* start = w("StringGrid1");
        QWidget* current = start;
        // The condition is tested at the end because current equals start on entry; an ordinary
        // while loop would stop before the first step.
        do {
            if (expected.contains(current->objectName()) && !chain.contains(current->objectName()))
                chain << current->objectName();
            current = current->nextInFocusChain();
        } while (current != start);
        QCOMPARE(chain, expected);
        // Being in the chain does not mean that Tab stops at a widget, so the focus policy is
        // checked separately.
        for (const QString& name : expected)
            QVERIFY2(w(name.toLatin1().constData())->focusPolicy() & Qt::TabFocus, qPrintable(name));
        for (const char* name : {"ToolBar1", "GroupBox3", "GroupBoxPrint", "Label1", "Label4"})
            QCOMPARE(w(name)->focusPolicy(), Qt::NoFocus);
    }

    // The suffix is added only when the file name itself has no full stop: arhiv1 becomes
    // arhiv1.dat, and a full stop in the folder does not count. A bare trailing full stop or DAT
    // in capitals is refused with a warning, after which the dialog opens again.
    void fileChoice_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("wrongExtension");
        QTest::addColumn<bool>("missingAsked");
        QTest::addColumn<QString>("chosen");  // relative to the archive's folder
        QTest::newRow("arhiv1.dat") << "arhiv1.dat" << false << false << "arhiv1.dat";
        QTest::newRow("arhiv1 gets .dat") << "arhiv1" << false << false << "arhiv1.dat";
        QTest::newRow("ARHIV1.DAT") << "ARHIV1.DAT" << true << false << "arhiv1.dat";
        QTest::newRow("arhiv1.txt") << "arhiv1.txt" << true << false << "arhiv1.dat";
        QTest::newRow("arhiv1. (full stop alone)") << "arhiv1." << true << false << "arhiv1.dat";
        QTest::newRow("full stop in folder, missing file") << "arhiv.2018/a1" << false << true << "arhiv.2018/a1.dat";
    }

    void fileChoice()
    {
        QFETCH(QString, typed);
        QFETCH(bool, wrongExtension);
        QFETCH(bool, missingAsked);
        QFETCH(QString, chosen);
        const QDir folder = QFileInfo(archivePath()).dir();
        // The wrongly named files have to exist, otherwise the question about a missing file would
        // come up before the extension warning. ARHIV1.DAT is a file separate from arhiv1.dat only
        // where file names are case-sensitive.
        for (const char* other : {"ARHIV1.DAT", "arhiv1.txt", "arhiv1."}) {
            QFile file(folder.filePath(QString::fromLatin1(other)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Only the folder is created; a1.dat stays absent so that the last row gets the question.
        QVERIFY(folder.mkpath(QStringLiteral("arhiv.2018")));
        const QString currentBefore = QDir::currentPath();

        DialogSeen dialog;
        BoxSeen warning;
        BoxSeen question;
        std::string heldWhileAskedAgain;
        // Steps are used up in the order in which the modal windows appear: the dialog, then
        // either the question about a missing file, or the warning followed by a second dialog.
        std::vector<ModalAnswerer::Step> steps{ChooseInFileDialog(folder.filePath(typed), &dialog)};
        if (missingAsked)
            steps.push_back(AnswerQuestion(true, &question));
        if (wrongExtension) {
            steps.push_back(AnswerMessageBox(&warning));
            const auto again = ChooseInFileDialog(folder.filePath(QStringLiteral("arhiv1.dat")));
            // The step runs after this block has ended, so the local again is captured by value.
            // The variables captured by reference are declared before the script and outlive it.
            steps.push_back([&, again](QWidget* modal) {
                // Read while the second dialog is open: the view state already holds the refused
                // name at that moment, and the later choice replaces it.
                heldWhileAskedAgain = window_->viewState().ArchiveFileName;
                again(modal);
            });
        }
        ModalAnswerer script(std::move(steps));
        w<QAction>("AOpenFile")->trigger();
        QVERIFY(script.finished());
        // No further modal window may have appeared, so a superfluous warning or question fails
        // the row even if the final name is right.
        QCOMPARE(script.unexpected(), 0);

        QCOMPARE(dialog.Title, QStringLiteral("Выбор файла архива"));
        QCOMPARE(dialog.NameFilters, (QStringList{"Файлы типа .dat (*.dat)", "Все файлы (*)"}));
        QCOMPARE(dialog.SelectedFilter, QStringLiteral("Файлы типа .dat"));
        QCOMPARE(dialog.DefaultSuffix, QStringLiteral("dat"));
        QVERIFY(!dialog.Native);
        // The view state keeps the path as bytes in the file system's encoding, so it is decoded
        // before being compared with a QString.
        QCOMPARE(QFile::decodeName(QByteArray::fromStdString(window_->viewState().ArchiveFileName)),
                 folder.filePath(chosen));
        QCOMPARE(QDir::currentPath(), currentBefore);
        if (wrongExtension) {
            QCOMPARE(warning.Title, QStringLiteral("задание имени файла"));
            QCOMPARE(warning.Text, QStringLiteral("Неверно задано имя файла"));
            QCOMPARE(warning.Icon, QMessageBox::Warning);
            QCOMPARE(warning.Buttons, QStringList{"OK"});
            QCOMPARE(QFile::decodeName(QByteArray::fromStdString(heldWhileAskedAgain)), folder.filePath(typed));
        }
        // Answering yes accepts a name that does not exist yet: the window keeps it, but choosing
        // it must not create the file.
        if (missingAsked) {
            QVERIFY(question.Text.contains(QStringLiteral("a1.dat")));
            QVERIFY(!QFileInfo::exists(folder.filePath(chosen)));  // nothing created
        }
    }

    void fileDialog_filterNamesAndRussianButtons()
    {
        QStringList shown;
        QStringList buttons;
        // The dialog's contents can only be read while it is open, so they are collected inside
        // the step. Rejecting it then brings up the message that no file was chosen, which the
        // second step closes.
        ModalAnswerer script({[&](QWidget* modal) {
                                for (const auto* combo : modal->findChildren<QComboBox*>(QStringLiteral("fileTypeCombo")))
                                    for (int i = 0; i < combo->count(); ++i)
                                        shown << combo->itemText(i);
                                for (const auto* box : modal->findChildren<QDialogButtonBox*>())
                                    for (const QAbstractButton* button : box->buttons())
                                        buttons << button->text();
                                qobject_cast<QDialog*>(modal)->reject();
                            },
                            AnswerMessageBox()});
        w<QAction>("AOpenFile")->trigger();
        QVERIFY(script.finished());
        QCOMPARE(shown, (QStringList{"Файлы типа .dat", "Все файлы"}));
        QCOMPARE(buttons, (QStringList{"&Открыть", "Отмена"}));  // Qt's own dialog speaks Russian
    }

    void missingName_answeredNo_staysInDialog()
    {
        const QString missing = QFileInfo(archivePath()).dir().filePath(QStringLiteral("absent.dat"));
        BoxSeen cancelled;
        DialogSeen again;
        // The third step is the point of the test: after the answer no, the file dialog must still
        // be there to be cancelled. Only that cancel leads to the final message.
        ModalAnswerer script({ChooseInFileDialog(missing), AnswerQuestion(false), CancelFileDialog(&again),
                            AnswerMessageBox(&cancelled)});
        w<QAction>("AOpenFile")->trigger();
        QVERIFY(script.finished());
        QCOMPARE(script.unexpected(), 0);
        QCOMPARE(again.Title, QStringLiteral("Выбор файла архива"));
        QCOMPARE(cancelled.Text, QStringLiteral("Файл архива не выбран"));
        QVERIFY(!QFileInfo::exists(missing));
    }

    void cancelledChoice_forgetsTheFile()
    {
        QVERIFY(ChooseArchive(*window_, archivePath()));
        BoxSeen cancelled;
        ModalAnswerer script({CancelFileDialog(), AnswerMessageBox(&cancelled)});
        w<QAction>("AOpenFile")->trigger();
        QVERIFY(script.finished());
        QCOMPARE(cancelled.Title, QCoreApplication::applicationName());
        QCOMPARE(cancelled.Text, QStringLiteral("Файл архива не выбран"));
        QCOMPARE(cancelled.Icon, QMessageBox::NoIcon);
        QCOMPARE(cancelled.Buttons, QStringList{"OK"});
        QVERIFY(window_->viewState().ArchiveFileName.empty());

        // Cancelling dropped the earlier valid choice, so a load now complains about the missing
        // name instead of reading the old file.
        QCOMPARE(pressExpectingMessage("Button8").Text, QStringLiteral("Не задано имя файла архива"));
        // Choosing a file does not touch this caption; it changes when a block is loaded, and none
        // was loaded here.
        QCOMPARE(w<QLabel>("Label1")->text(), QStringLiteral("Документирование"));
    }

    // Presses are button numbers: 8 newest block, 9 oldest, 6 one block back, 5 one block forward.
    // A step moves the first slot by 16 round the ring, so 8, 6, 6, 5 goes 99, 83, 67, 83. The
    // time is part of the caption only after a step.
    void blockCommands_data()
    {
        QTest::addColumn<QList<int>>("presses");
        QTest::addColumn<int>("firstSlot");
        QTest::addColumn<bool>("stepCaption");
        QTest::newRow("Последняя запись") << QList<int>{8} << kNewestSlot << false;
        QTest::newRow("Начало архива") << QList<int>{9} << kOldestBlockFirstSlot << false;
        QTest::newRow("back after newest") << QList<int>{8, 6} << kNewestSlot - 16 << true;
        QTest::newRow("forward after newest wraps to oldest") << QList<int>{8, 5} << kOldestBlockFirstSlot << true;
        QTest::newRow("back after oldest wraps to newest") << QList<int>{9, 6} << kNewestSlot << true;
        QTest::newRow("forward after back") << QList<int>{8, 6, 6, 5} << kNewestSlot - 16 << true;
        QList<int> back61{8};
        for (int i = 0; i < 61; ++i)
            back61 << 6;
        // 61 steps back are 61 * 16 = 976 slots: 99 - 976 = -877, plus 992 gives 115, the oldest
        // block. The next step completes the ring at 99.
        QTest::newRow("61 back reach the oldest") << back61 << kOldestBlockFirstSlot << true;
        QTest::newRow("62nd back shows the newest") << (QList<int>(back61) << 6) << kNewestSlot << true;
    }

    void blockCommands()
    {
        QFETCH(QList<int>, presses);
        QFETCH(int, firstSlot);
        QFETCH(bool, stepCaption);
        QVERIFY(ChooseArchive(*window_, archivePath()));
        for (const int button : presses) {
            const QByteArray name = "Button" + QByteArray::number(button);
            press(name.constData());
        }
        // Edit1 shows the time of the newest record in the archive whichever block is on screen,
        // so the expected value does not depend on firstSlot.
        const std::string newest = FormatRecordDateTime(SlotRecord(kNewestSlot));
        QCOMPARE(w<QLineEdit>("Edit1")->text(), fromUtf8(newest));
        const QString caption =
            stepCaption ? plainCaption() + "  время: " +
                              fromUtf8(FormatRecordDateTime(SlotRecord(static_cast<std::size_t>(firstSlot))))
                        : plainCaption();
        QCOMPARE(w<QLabel>("Label1")->text(), caption);
        // The label has to be at least as wide as its text asks for, or the long path and time
        // would be cut off.
        QVERIFY(w("Label1")->width() >= w<QLabel>("Label1")->sizeHint().width());
        QVERIFY(w("Button5")->isEnabled());
        QVERIFY(w("Button6")->isEnabled());
        verifyBlock(firstSlot);
    }

    void stepCaption_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("withTime");
        // Which records give a caption its time is the core's table (StepCaptionTest);
        // this row shows the step buttons show that caption.
        QTest::newRow("valid") << 23 << 31 << 12 << 99 << true;
    }

    void stepCaption()
    {
        QFETCH(int, hours);
        QFETCH(int, day);
        QFETCH(int, month);
        QFETCH(int, year);
        QFETCH(bool, withTime);
        // Slot 67. The first two blocks cover slots 99 to 84 and 83 to 68, so the changed record
        // is seen only after the second step back, and the newest record shown in Edit1 stays as
        // it was.
        constexpr std::size_t kThirdBlockFirst = kNewestSlot - 32;
        ArchiveRecord first = SlotRecord(kThirdBlockFirst);
        first.Hours = static_cast<std::uint8_t>(hours);
        first.Day = static_cast<std::uint8_t>(day);
        first.Month = static_cast<std::uint8_t>(month);
        first.Year = static_cast<std::uint8_t>(year);
        // The file is rewritten before it is chosen, so the first load already reads the changed
        // record.
        archive_->rewrite(ArchiveBuilder().fillAll().slot(kThirdBlockFirst, first).writeOffset(kWriteOffset).bytes());
        QVERIFY(ChooseArchive(*window_, archivePath()));
        press("Button8");
        press("Button6");  // the second block: its caption names its own time
        press("Button6");
        const QString expected = withTime ? plainCaption() + "  время: " + fromUtf8(FormatRecordDateTime(first))
                                          : plainCaption();
        QCOMPARE(w<QLabel>("Label1")->text(), expected);
        QCOMPARE(TableRow(*window_, 0), cellTexts(first));
    }

    void loadFailure_keepsTheWindow_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("no file chosen") << "cancel" << "Не задано имя файла архива";
        QTest::newRow("missing file") << "remove" << "Архив не удается открыть";
        QTest::newRow("directory") << "directory" << "Архив не удается открыть";
        QTest::newRow("named pipe") << "pipe" << "Архив не удается открыть";
        QTest::newRow("empty archive") << "empty" << "архив пуст";
    }

    void loadFailure_keepsTheWindow()
    {
        QFETCH(QString, failure);
        QFETCH(QString, message);
        // The window is first taken to the second block with its time caption, a state distinct
        // from both the start and a fresh load. A failing load that reset or advanced anything
        // would therefore be noticed.
        QVERIFY(ChooseArchive(*window_, archivePath()));
        press("Button8");
        press("Button6");
        const QString caption = w<QLabel>("Label1")->text();
        const QString edit1 = w<QLineEdit>("Edit1")->text();
        const RingOffset cursor = window_->viewState().CursorOffset;

        const QString path = archivePath();
        // Cancelling makes the window forget the name while the file stays intact. The other cases
        // keep the name and change what lies at that path.
        if (failure == "cancel") {
            ModalAnswerer script({CancelFileDialog(), AnswerMessageBox()});
            w<QAction>("AOpenFile")->trigger();
            QVERIFY(script.finished());
        } else if (failure == "empty") {
            // With this write offset the load reports an empty archive although every slot is
            // filled, so the decision rests on the offset and not on the records.
            archive_->rewrite(ArchiveBuilder().fillAll().writeOffset(255).bytes());
        } else {
            QVERIFY(QFile::remove(path));
            if (failure == "directory")
                QVERIFY(QDir().mkdir(path));
            // Opening a pipe for reading normally blocks until a writer turns up, and there is
            // none here. The load must give its message instead of waiting, or the test would
            // hang.
            if (failure == "pipe")
                QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }

        const BoxSeen seen = pressExpectingMessage("Button6");
        QCOMPARE(seen.Text, message);
        QCOMPARE(seen.Title, QCoreApplication::applicationName());
        QCOMPARE(seen.Buttons, QStringList{"OK"});
        QCOMPARE(w<QLabel>("Label1")->text(), caption);
        QCOMPARE(w<QLineEdit>("Edit1")->text(), edit1);
        QVERIFY(window_->viewState().CursorOffset == cursor);
        // The failed press was a step back, so the request must not stay pending; otherwise it
        // could influence a later load.
        QVERIFY(!window_->viewState().StepBack);
        verifyBlock(kNewestSlot - 16);
    }

    void shortcuts_data()
    {
        QTest::addColumn<QString>("control");
        for (const char* name : {"StringGrid1", "RichEdit1", "Button8", "Edit1", "Button4", "Button7", "DateTimePicker2",
                                 "EditNVh", "But1", "RichEdit2"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void shortcuts()
    {
        QFETCH(QString, control);
        QWidget* target = w(control.toLatin1().constData());
        // A hidden widget cannot take the focus, and several of these controls, or the box around
        // them, are hidden at the start. Each level up to the window is therefore shown first.
        for (QWidget* up = target; up != nullptr && up != window_.get(); up = up->parentWidget())
            up->show();
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());

        QSignalSpy printed(w<QAction>("APrint"), &QAction::triggered);
        QTest::keyClick(target, Qt::Key_F4);
        QCOMPARE(printed.count(), 1);

        // Focus is set again so that F3 starts from the same control, whatever the F4 command did
        // with it.
        target->setFocus();
        QTRY_VERIFY(target->hasFocus());
        DialogSeen dialog;
        ModalAnswerer script({CancelFileDialog(&dialog), AnswerMessageBox()});
        QTest::keyClick(target, Qt::Key_F3);
        QTRY_VERIFY(script.finished());
        QCOMPARE(dialog.Title, QStringLiteral("Выбор файла архива"));
    }

    void reportBoxes_takeTabAndKeepSelectionVisible()
    {
        for (const char* name : {"RichEdit1", "RichEdit2"}) {
            auto* box = w<QPlainTextEdit>(name);
            box->show();
            QVERIFY(box->isReadOnly());
            QVERIFY(box->textInteractionFlags() & Qt::TextSelectableByKeyboard);
            const QPalette palette = box->palette();
            // Qt uses the inactive colours when the window is not active. Equal highlight colours
            // keep a selection looking the same then.
            QCOMPARE(palette.color(QPalette::Inactive, QPalette::Highlight),
                     palette.color(QPalette::Active, QPalette::Highlight));
            box->setFocus();
            QTRY_VERIFY(box->hasFocus());
            // The box must hold on to Tab and Shift+Tab itself; if either moved the focus on, the
            // check after it would fail.
            QTest::keyClick(box, Qt::Key_Tab);
            QVERIFY2(box->hasFocus(), name);
            QTest::keyClick(box, Qt::Key_Backtab, Qt::ShiftModifier);
            QVERIFY2(box->hasFocus(), name);
        }
    }

    void typingLimits()
    {
        // The limit sits in a validator child and not in maxLength, because maxLength would also
        // cut text set by the program. Edit1 allows 2 typed characters yet has to show a whole
        // date and time.
        QCOMPARE(w("Edit1")->findChild<TypingLimitValidator*>()->limit(), 2);
        QCOMPARE(w("EditNVh")->findChild<TypingLimitValidator*>()->limit(), 3);
        QCOMPARE(w<QLineEdit>("Edit1")->maxLength(), 32767);  // the program may write more
    }

    void typingLimit_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // 17 characters, well over the limit of 2. Such text must survive being set, refuse
        // further typing and still allow deletion: one backspace leaves the first 16 characters
        // even though that is still too long.
        const QString dateTime = QStringLiteral("12:34:56 24.05.18");
        QTest::newRow("typing stops at 2") << 2 << QString() << "123" << "12";
        QTest::newRow("typing stops at 3") << 3 << "1" << "2345" << "123";
        QTest::newRow("written text kept whole") << 2 << dateTime << QString() << dateTime;
        QTest::newRow("no typing onto a long text") << 2 << dateTime << "7" << dateTime;
        QTest::newRow("deleting from a long text") << 2 << dateTime << "\b" << dateTime.left(16);
    }

    void typingLimit()
    {
        QFETCH(int, limit);
        QFETCH(QString, written);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QLineEdit box;
        // The validator attaches itself to the line edit in its constructor and is its child, so
        // it is deleted along with box and needs no setValidator call or delete here.
        new TypingLimitValidator(&box, limit);
        box.setText(written);
        QTest::keyClicks(&box, typed);
        QCOMPARE(box.text(), expected);
    }

    void escapedFailure_showsErrorBoxAndGoesOn()
    {
        QVERIFY(ChooseArchive(*window_, archivePath()));
        // Qt calls slots in the order they were connected, so the window's own handler finishes
        // its load before this one throws.
        const auto failing = connect(w<QPushButton>("Button8"), &QPushButton::clicked, window_.get(),
                                     [] { throw std::invalid_argument("'1a' is not a valid integer value"); });
        const BoxSeen error = pressExpectingMessage("Button8");
        // The exception text has no full stop; the error box adds one.
        QCOMPARE(error.Text, QStringLiteral("'1a' is not a valid integer value."));
        QCOMPARE(error.Title, QCoreApplication::applicationName());
        QCOMPARE(error.Icon, QMessageBox::Critical);
        QCOMPARE(error.Buttons, QStringList{"OK"});
        QCOMPARE(w<QLabel>("Label1")->text(), plainCaption());  // the handler before it ran

        // With the throwing slot gone, the next press shows that the window still works: it steps
        // from the block loaded before the failure to the one that starts at slot 83.
        disconnect(failing);
        press("Button6");
        QVERIFY(w<QLabel>("Label1")->text().startsWith(plainCaption() + "  время: "));
        verifyBlock(kNewestSlot - 16);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it; without that include its meta-object would be undefined at
// link time.
ORTIN_WINDOW_TEST_MAIN(TestBrowseWindow)
#include "tst_browse_window.moc"
