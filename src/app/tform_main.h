#pragma once
// The main window. Its handlers are thin: each sets the view state or asks a plain
// decision what to do, then applies the outcome to the widgets.
//
// The handlers are spread over files by subject:
//   tform_main.cpp            creation, file choice, block commands, the view routine
//   tform_main_selection.cpp  entry-number and date selection, the input-error signal
//   tform_main_report.cpp     the report panel and its two compositions
//   tform_main_print.cpp      printing the report
//   tform_main_start.cpp      the archive file named on the command line
//
// A handler that cannot go on throws a std::exception with the user's message; the
// application shows it in the standard error box and the program goes on (see
// application.h). Boxes: message_boxes.h.

#include "view_routine.h"
#include "view_state.h"

#include <QDate>
#include <QMainWindow>
#include <QPointer>

#include <memory>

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

    // Handlers, named after their control and event.
    void FormCreate();
    void OpenFileClick();
    void Button8Click();
    void Button9Click();
    void Button6Click();
    void Button5Click();
    // The archive file named on the command line, recorded as OpenFileClick records
    // a name the dialog returns (DecideStartFile); a refused name shows the warning
    // box of the file choice and leaves no file chosen. Reads nothing.
    void ChooseStartFile(const std::string& path);
    // The view routine: loads the archive, decides the view and applies it.
    void Button1Click();

    void Button7Click();
    void EditBlocKeyDown(QLineEdit* box, int virtualKey);
    void EditBlocExit(QLineEdit* box);
    void Button4Click();
    void Button3Click();
    void DateTimePicker2Change();
    void SignalInputError(QLineEdit* box);

    void ToolButton6Click();
    void But1Click();
    void But3Click();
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
    void FillEventTable(const std::vector<ArchiveRecord>& records);
    // The chosen archive's path as the widgets show it.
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
    // The focus has left `box`: its leave check, with the standard error box for a
    // text that is not a number.
    void leaveBox(QLineEdit* box);

    std::unique_ptr<Ui::TForm_main> ui;
    ViewState state_;
    // The archive whose records the table shows, and the one of the report in the
    // report box (for the printed pages' footer); empty before any.
    QString tableArchive_;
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

}  // namespace ortin
