#pragma once
// The main window. Its handlers are thin: each sets the view state or asks a plain
// decision what to do, then applies the outcome to the widgets.
//
// The handlers are spread over files by subject:
//   tform_main.cpp            creation, file choice, block commands, the view routine
//   tform_main_selection.cpp  entry-number and date selection, the input-error signal
//   tform_main_report.cpp     the report panel and its two compositions
//   tform_main_print.cpp      printing the report
//   tform_main_start.cpp      the archive file named on the command line (ShowStartWindow)
//   tform_main_keys.cpp       the keys the controls answer themselves (Tab, Enter, Alt+Down)
//
// A handler that cannot go on shows the standard error box itself, from the outcome
// it was given, and returns; nothing is thrown out of a handler. Boxes: message_boxes.h.

#include "entry_input.h"
#include "view_routine.h"
#include "view_state.h"

#include <QDate>
#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QPrinter;

namespace Ui {
class TForm_main;
}

namespace ortin {

class TForm_main : public QMainWindow {
    Q_OBJECT

public:
    explicit TForm_main(QWidget* parent = nullptr);
    ~TForm_main() override;

    // The view state, for tests that check the window agrees with itself.
    const ViewState& viewState() const { return state_; }

    // Handlers, named after their control and event (see CONTRIBUTING.md), each with
    // what the control does for the user.

    // Creation: the date picker shows today's date.
    void FormCreate();
    // "Задать имя файла архива" (F3, tool button, menu): choose the archive file in the
    // open dialog, asked again while the name is wrong.
    void OpenFileClick();
    // "Последняя запись": the newest block of 16 records.
    void Button8Click();
    // "Начало архива": the oldest block of the ring.
    void Button9Click();
    // "<<  к началу": the block before the one shown, towards the oldest records.
    void Button6Click();
    // " к концу  >>": the block after the one shown, towards the newest records.
    void Button5Click();
    // The archive file named on the command line, recorded as OpenFileClick records
    // a name the dialog returns (DecideStartFile); a refused name shows the warning
    // box of the file choice and leaves no file chosen. Reads nothing.
    void ChooseStartFile(const std::string& path);
    // The view routine every command runs: loads the archive, decides the view and
    // shows it (Edit1, caption, step buttons, table, message).
    void Button1Click();

    // "Выбор по № входа": shows the entry-number box EditNVh for typing an entry number.
    void Button7Click();
    // A key in a number box (Edit1, EditNVh): Enter or a rejected key leaves the box
    // (a rejected key signals the input error first). Returns what DecideKey decided
    // for the key (KeyAction::None: the box edits it).
    KeyAction EditBlocKeyDown(QLineEdit* box, int virtualKey);
    // Leaving a number box: a valid entry number shows that entry's events; an empty
    // or out-of-range one signals the input error; a text that is not a number shows
    // the standard error box.
    void EditBlocExit(QLineEdit* box);
    // "Показать с заданной даты": offers the "Задайте дату" button.
    void Button4Click();
    // "Задайте дату": shows the date picker.
    void Button3Click();
    // A date chosen in the picker: the block from the newest record of that day.
    void DateTimePicker2Change();
    // The input error: the box turns red under the "Ошибка ввода" box, then the
    // window beeps and the box holds "00".
    void SignalInputError(QLineEdit* box);

    // "Печать" (F4, tool button, menu): shows the report panel.
    void ToolButton6Click();
    // "Просмотр блока архива из таблицы": the report of the table as shown.
    void But1Click();
    // "Просмотр всего архива": the report of the whole archive, block by block.
    void But3Click();
    // "Печать ": prints the report, or the selected part of it, through the print dialog.
    void But5Click();

signals:
    // A run of the view routine has ended, for tests that count the runs.
    void viewRan();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Applies a decided view: Edit1, the caption, the step buttons, the table, the message.
    void applyView(const ViewOutcome& outcome);
    // Writes the header and the rows into StringGrid1 and sets RowsShown.
    void FillEventTable(const std::vector<RecordRow>& rows);
    // The chosen archive's path as the widgets show it (as the caption does: ShownPath).
    QString shownArchiveName() const;
    // The plain message box: the text, one OK button, the application's title.
    void showMessage(const QString& text);
    // What the .ui file cannot say: tool buttons, table header, typing limits, sizes.
    void setupControls();

    // Each subject wires its own signals; called once from the constructor.
    void connectBrowsing();
    void connectSelection();
    void connectReport();
    void connectPrint();
    bool selectionEventFilter(QObject* watched, QEvent* event);
    void connectControlKeys();
    // A key a control answers itself (DecideControlKey): applied, and true.
    bool controlKeyFilter(QObject* watched, QEvent* event);
    // Whether the date picker's drop-down calendar is open.
    bool calendarOpen() const;
    // The focus has left `box`: its leave check, with the standard error box for a
    // text that is not a number.
    void leaveBox(QLineEdit* box);

    std::unique_ptr<Ui::TForm_main> ui;
    ViewState state_;
    // The archive whose records the table shows, and the one of the report in the
    // report box (for the printed pages' footer); empty before any.
    QString tableArchive_;
    // The rows the table shows, as the last view that filled it gave them (the
    // one-table report is composed from them); none before the first.
    std::optional<std::vector<RecordRow>> tableRows_;
    QString reportArchive_;
    // The printer the print dialog chose last, with its settings: the next print job's
    // printer for as long as the program runs. Made at the first print.
    std::unique_ptr<QPrinter> printer_;
    // The number box the focus is in, until its leave check starts. A focus move made
    // while the window is inactive sends the box no focus-out; this tells whether
    // the box was left all the same.
    QPointer<QLineEdit> enteredBox_;
    // The picker's drop-down calendar, and the picker's date when it opened, given back
    // when it closes unpicked.
    QPointer<QWidget> calendarPopup_;
    QDate dateAtCalendarOpen_;
};

// Shows the main window as the program starts it; with `file` (the name given on the
// command line), that archive file is chosen first, as TForm_main::ChooseStartFile
// says: a refused name shows its warning box over the shown window.
void ShowStartWindow(TForm_main& window, const std::optional<std::string>& file);

}  // namespace ortin
