// Entry-number and date selection, and the input-error signal.
#include "tform_main.h"

#include "entry_input.h"
#include "focus_order.h"
#include "message_boxes.h"
#include "ui_tform_main.h"
#include "view_commands.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QSignalBlocker>

#include <vector>

namespace ortin {

namespace {

constexpr int kDigitCount = 10;
constexpr int kLetterCount = 26;

// The Windows virtual-key code of a pressed key, as far as the key filter tells
// keys apart. Keypad digits carry the keypad's own codes; keys without a code of
// their own come out as vk::Unmapped, which the filter rejects like any other key.
int VirtualKeyOf(const QKeyEvent& event)
{
    const int key = event.key();
    if (key >= Qt::Key_0 && key < Qt::Key_0 + kDigitCount) {
        const int digit = key - Qt::Key_0;
        return event.modifiers().testFlag(Qt::KeypadModifier) ? vk::Numpad0 + digit : vk::Digit0 + digit;
    }
    if (key >= Qt::Key_A && key < Qt::Key_A + kLetterCount)
        return vk::LetterA + (key - Qt::Key_A);
    switch (key) {
    case Qt::Key_Backspace: return vk::Backspace;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::Enter;
    case Qt::Key_Shift: return vk::Shift;
    case Qt::Key_Control: return vk::Control;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return vk::Alt;
    case Qt::Key_Escape: return vk::Escape;
    case Qt::Key_Space: return vk::Space;
    case Qt::Key_End: return vk::End;
    case Qt::Key_Home: return vk::Home;
    case Qt::Key_Left: return vk::Left;
    case Qt::Key_Up: return vk::Up;
    case Qt::Key_Right: return vk::Right;
    case Qt::Key_Down: return vk::Down;
    case Qt::Key_Delete: return vk::Delete;
    default: return vk::Unmapped;
    }
}

// A focus change that does not leave the control: another window became active
// (a message box, another program) or a pop-up opened (a calendar, a context menu).
bool LeavesControl(const QFocusEvent& event)
{
    return event.reason() != Qt::ActiveWindowFocusReason && event.reason() != Qt::PopupFocusReason;
}

bool CanTakeFocus(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) != 0;
}

// The window's tab order: its own controls in their order, each group box followed
// by the controls inside it.
std::vector<QWidget*> TabOrder(Ui::TForm_main& ui)
{
    return {ui.StringGrid1, ui.ToolBar1, ui.RichEdit1, ui.GroupBox3, ui.Button8, ui.Button9,
            ui.Edit1,       ui.Button6,  ui.Button5,   ui.Button4,   ui.Button3, ui.DateTimePicker2,
            ui.Button7,     ui.EditNVh,  ui.GroupBoxPrint, ui.But1,  ui.But3,    ui.But5,
            ui.RichEdit2};
}

// Moves the focus on from `control` to the control NextFocusOnWindow chooses (the
// table, or RichEdit2 while it is shown). Returns the control chosen, or null when
// none can take the focus. While the window is inactive (a message box has just
// closed) this only decides which control gets the focus when the window is active
// again: no focus change reaches `control`.
QWidget* MoveFocusOn(Ui::TForm_main& ui, const QWidget* control)
{
    const std::vector<QWidget*> order = TabOrder(ui);
    std::vector<TabOrderControl> controls;
    std::size_t from = order.size();
    for (std::size_t i = 0; i < order.size(); ++i) {
        controls.push_back({CanTakeFocus(order[i]), order[i]->parentWidget() == ui.ClientArea});
        if (order[i] == control)
            from = i;
    }
    const std::optional<std::size_t> next = NextFocusOnWindow(controls, from);
    if (!next)
        return nullptr;
    order[*next]->setFocus(Qt::TabFocusReason);
    return order[*next];
}

void SetBackground(QLineEdit* box, const QColor& colour)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, colour);
    box->setPalette(palette);
}

}  // namespace

bool TForm_main::calendarOpen() const
{
    const QWidget* popup = calendarPopup_;
    return popup != nullptr && popup->isVisible();
}

void TForm_main::connectSelection()
{
    // Their keys and focus changes reach selectionEventFilter through eventFilter.
    ui->Edit1->installEventFilter(this);
    ui->EditNVh->installEventFilter(this);
    ui->DateTimePicker2->installEventFilter(this);

    connect(ui->Button7, &QPushButton::clicked, this, &TForm_main::Button7Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm_main::Button4Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm_main::Button3Click);

    // A date set with the keys while the picker has the focus is the user's change;
    // one set by the program (today's date at start) is not. While the calendar is
    // open its moves change the date as well: only a day picked there counts.
    QDateEdit* picker = ui->DateTimePicker2;
    connect(picker, &QDateEdit::dateChanged, this, [this, picker] {
        if (picker->hasFocus() && !calendarOpen())
            DateTimePicker2Change();
    });
    if (QCalendarWidget* calendar = picker->calendarWidget()) {
        // Its opening and closing reach selectionEventFilter: closed without a pick,
        // the picker gets back the date it held when the calendar opened.
        calendarPopup_ = calendar->window();
        calendarPopup_->installEventFilter(this);
        // Connected after the calendar's own connections, so the calendar has closed
        // (and given back the old date) when these run.
        const auto dayPicked = [this, picker](QDate day) {
            if (picker->isHidden())
                return;
            {
                const QSignalBlocker quiet(picker);
                picker->setDate(day);
            }
            DateTimePicker2Change();
        };
        connect(calendar, &QCalendarWidget::clicked, this, dayPicked);
        connect(calendar, &QCalendarWidget::activated, this, dayPicked);
    }
}

bool TForm_main::selectionEventFilter(QObject* watched, QEvent* event)
{
    QDateEdit* picker = ui->DateTimePicker2;
    if (watched == calendarPopup_ && calendarPopup_ != nullptr) {
        if (event->type() == QEvent::Show) {
            dateAtCalendarOpen_ = picker->date();
        } else if (event->type() == QEvent::Hide && picker->date() != dateAtCalendarOpen_) {
            // Moving in the calendar changed the picker's date; closing it unpicked
            // (Escape, a click elsewhere) is no change of the user's.
            const QSignalBlocker quiet(picker);
            picker->setDate(dateAtCalendarOpen_);
        }
        return false;
    }
    if (watched == picker) {
        // Opening the drop-down calendar does not leave the picker. A picked date runs
        // its search itself (DateTimePicker2Change) while the focus leaves the picker.
        if (event->type() == QEvent::FocusOut && LeavesControl(*static_cast<QFocusEvent*>(event))
            && !calendarOpen() && !state_.DateSearchPending)
            Button1Click();
        return false;
    }

    QLineEdit* box = nullptr;
    if (watched == ui->Edit1)
        box = ui->Edit1;
    else if (watched == ui->EditNVh)
        box = ui->EditNVh;
    if (box == nullptr)
        return false;

    if (event->type() == QEvent::KeyPress) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        // Tab and the command shortcuts keep their window-wide meaning.
        if (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab
            || QKeySequence(key.keyCombination()) == ui->AOpenFile->shortcut()
            || QKeySequence(key.keyCombination()) == ui->APrint->shortcut())
            return false;
        const int virtualKey = VirtualKeyOf(key);
        const bool movesFocusOn = EditBlocKeyDown(box, virtualKey) != KeyAction::None;
        // The box edits every key the filter lets through; a key after which the
        // focus moved on is not typed into the box, which holds "00" after an error.
        return movesFocusOn || focusWidget() != box;
    }
    if (event->type() == QEvent::FocusIn) {
        enteredBox_ = box;
    } else if (event->type() == QEvent::FocusOut && LeavesControl(*static_cast<QFocusEvent*>(event))
               && enteredBox_ == box) {
        leaveBox(box);
    }
    return false;
}

void TForm_main::leaveBox(QLineEdit* box)
{
    enteredBox_ = nullptr;
    EditBlocExit(box);
}

void TForm_main::Button7Click()
{
    ui->Label4->show();
    ui->EditNVh->show();
    // As a standard edit box entered with Tab: the whole text selected, so the first
    // digit typed replaces it.
    ui->EditNVh->setFocus(Qt::OtherFocusReason);
    ui->EditNVh->selectAll();
    ui->Button5->setEnabled(false);
    ui->Button6->setEnabled(false);
}

KeyAction TForm_main::EditBlocKeyDown(QLineEdit* box, int virtualKey)
{
    const KeyAction action = DecideKey(virtualKey, box->text().isEmpty());
    if (action == KeyAction::None)
        return action;
    if (action == KeyAction::SignalThenMoveOn)
        SignalInputError(box);
    MoveFocusOn(*ui, box);
    // The focus left the box, so its leave check runs next. After the error box the
    // window may not be active yet: then no focus-out reaches the box, and the check
    // is run here.
    if (enteredBox_ == box && focusWidget() != box)
        leaveBox(box);
    return action;
}

void TForm_main::EditBlocExit(QLineEdit* box)
{
    if (box->text().isEmpty())
        SignalInputError(box);
    const EntryNumberParse entry = ParseEntryNumber(box->text().toStdString());
    switch (entry.Kind) {
    case EntryNumberKind::NotAnInteger:
        // The leave check stops with the standard error box.
        ShowErrorBox(this, QString::fromStdString(entry.ErrorText));
        return;
    case EntryNumberKind::Empty:
    case EntryNumberKind::OutOfRange:
        SignalInputError(box);
        return;
    case EntryNumberKind::Valid:
        break;
    }
    ui->Label4->hide();
    ui->EditNVh->hide();
    SetEntrySelection(state_, entry.Value);
    Button1Click();
}

void TForm_main::Button4Click()
{
    DropEntrySelection(state_);
    ui->Button3->show();
}

void TForm_main::Button3Click() { ui->DateTimePicker2->show(); }

void TForm_main::DateTimePicker2Change()
{
    QDateEdit* picker = ui->DateTimePicker2;
    const QDate date = picker->date();
    SetDateSearch(state_, SearchDateText(date.day(), date.month(), date.year()));
    // Hiding the picker takes the focus from it. Hidden with the focus, a date edit
    // would keep it (it passes the focus between its own sections), and the next
    // click would leave it and run the view routine once more. So the focus moves on
    // first, as from a number box (to the table), or to the window itself.
    if (focusWidget() == picker && MoveFocusOn(*ui, picker) == nullptr)
        picker->clearFocus();
    picker->hide();
    // The search, once; the picker's leave handler stood back while it was pending.
    Button1Click();
    ui->Button3->hide();
}

void TForm_main::SignalInputError(QLineEdit* box)
{
    SetBackground(box, QColor(Qt::red));
    showMessage(QStringLiteral("Ошибка ввода"));
    SetBackground(box, QApplication::palette().color(QPalette::ToolTipBase));
    QApplication::beep();
    box->setText(QStringLiteral("00"));
}

}  // namespace ortin
