#pragma once
// The keys a control of the window answers itself, beyond what its kind does by
// default, as a keyboard user of the desktop this window comes from expects them:
// the date picker is one control for Tab, the report boxes keep Tab but let
// Ctrl+Tab out, Enter presses a button, Alt+Down opens the picker's calendar.

namespace ortin {

// The kinds of control whose keys the rule decides.
enum class KeyControl {
    Button,      // a push button
    DatePicker,  // the date picker, its calendar closed
    ReportBox,   // a read-only report box
    Other,
};

// The keys the rule tells apart; any other key is Other.
enum class ControlKey {
    Tab,        // Tab, also with Shift
    Backtab,    // what Shift+Tab arrives as on some systems
    Enter,      // Return or the keypad's Enter
    Down,       // the down arrow, also the keypad's
    Other,
};

struct KeyStroke {
    ControlKey Key = ControlKey::Other;
    bool Shift = false;
    bool Control = false;
    bool Alt = false;
};

enum class KeyCommand {
    None,          // the control does with the key what it does by default
    FocusNext,     // the focus moves to the next control in tab order
    FocusPrevious, // the focus moves to the previous control in tab order
    Swallow,       // the key does nothing (a report box's own Tab)
    Press,         // the button is pressed, as a click presses it
    OpenCalendar,  // the picker's drop-down calendar opens; the date stays
};

// What `control` does with `key`:
// - DatePicker: Tab moves on to the next control at once, Shift+Tab (Backtab) back to the
//   previous one, instead of stepping between day, month and year; Alt+Down opens the
//   calendar. With Ctrl or Alt, Tab is left to the window.
// - ReportBox: Tab and Shift+Tab are kept by the box and do nothing; Ctrl+Tab moves on to
//   the next control, Ctrl+Shift+Tab back to the previous one. With Alt, Tab is left to
//   the window.
// - Button: Enter presses it, with no Ctrl or Alt held (Shift does not matter).
// Everything else: None.
KeyCommand DecideControlKey(KeyControl control, const KeyStroke& key);

}  // namespace ortin
