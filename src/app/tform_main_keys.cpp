// The keys the window's controls answer themselves (DecideControlKey): Tab in the date
// picker and the report boxes, Enter on a button, Alt+Down in the picker.
#include "tform_main.h"

#include "control_keys.h"
#include "ui_tform_main.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace ortin {

namespace {

KeyStroke keyStrokeOf(const QKeyEvent& event)
{
    KeyStroke stroke;
    switch (event.key()) {
    case Qt::Key_Tab: stroke.Key = ControlKey::Tab; break;
    case Qt::Key_Backtab: stroke.Key = ControlKey::Backtab; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: stroke.Key = ControlKey::Enter; break;
    case Qt::Key_Down: stroke.Key = ControlKey::Down; break;
    default: stroke.Key = ControlKey::Other; break;
    }
    stroke.Shift = event.modifiers().testFlag(Qt::ShiftModifier);
    stroke.Control = event.modifiers().testFlag(Qt::ControlModifier);
    stroke.Alt = event.modifiers().testFlag(Qt::AltModifier);
    return stroke;
}

// Opens the picker's drop-down calendar as a click on its arrow does (the picker has no
// other way to open it): a press where its style puts the arrow.
void openCalendar(QDateEdit* picker)
{
    QStyleOptionComboBox option;
    option.initFrom(picker);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QPoint arrow =
        picker->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, picker).center();
    QMouseEvent press(QEvent::MouseButtonPress, arrow, picker->mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(picker, &press);
}

}  // namespace

void TForm_main::connectControlKeys()
{
    // The picker and the report boxes reach eventFilter already.
    for (QPushButton* button : ui->ClientArea->findChildren<QPushButton*>())
        button->installEventFilter(this);
}

bool TForm_main::controlKeyFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    KeyControl control = KeyControl::Other;
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button != nullptr)
        control = KeyControl::Button;
    else if (watched == ui->DateTimePicker2 && !calendarOpen())
        control = KeyControl::DatePicker;
    else if (watched == ui->RichEdit1 || watched == ui->RichEdit2)
        control = KeyControl::ReportBox;
    if (control == KeyControl::Other)
        return false;

    switch (DecideControlKey(control, keyStrokeOf(*static_cast<QKeyEvent*>(event)))) {
    case KeyCommand::None:
        return false;
    case KeyCommand::FocusNext:
        focusNextPrevChild(true);
        return true;
    case KeyCommand::FocusPrevious:
        focusNextPrevChild(false);
        return true;
    case KeyCommand::Swallow:
        return true;
    case KeyCommand::Press:
        button->click();
        return true;
    case KeyCommand::OpenCalendar:
        openCalendar(ui->DateTimePicker2);
        return true;
    }
    return false;
}

}  // namespace ortin
