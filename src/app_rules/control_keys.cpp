/*
 * Maps a control kind and a keystroke to a command without touching any widget; the Tab helpers
 * serve both the picker and the report boxes.
 */
#include "control_keys.h"

namespace ortin {

namespace {

bool isTab(const KeyStroke& key) { return key.Key == ControlKey::Tab || key.Key == ControlKey::Backtab; }

// Tab's direction: Backtab and Shift+Tab go back.
KeyCommand tabDirection(const KeyStroke& key)
{
    // Callers check isTab first, since any other key would also come out as a focus move.
    return key.Key == ControlKey::Backtab || key.Shift ? KeyCommand::FocusPrevious : KeyCommand::FocusNext;
}

}  // namespace

KeyCommand DecideControlKey(KeyControl control, const KeyStroke& key)
{
    switch (control) {
    case KeyControl::DatePicker:
        if (isTab(key) && !key.Control && !key.Alt)
            return tabDirection(key);
        if (key.Key == ControlKey::Down && key.Alt && !key.Control)
            return KeyCommand::OpenCalendar;
        return KeyCommand::None;
    case KeyControl::ReportBox:
        if (!isTab(key) || key.Alt)
            return KeyCommand::None;
        // Ctrl+Shift+Tab gives FocusPrevious; plain Tab must be swallowed, as None would hand it
        // back to the box.
        return key.Control ? tabDirection(key) : KeyCommand::Swallow;
    case KeyControl::Button:
        return key.Key == ControlKey::Enter && !key.Control && !key.Alt ? KeyCommand::Press : KeyCommand::None;
    case KeyControl::Other:
        break;
    }
    return KeyCommand::None;
}

}  // namespace ortin
