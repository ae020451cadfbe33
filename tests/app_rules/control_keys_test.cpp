// The keys the window's controls answer themselves (DecideControlKey).
#include "archive_builder.h"
#include "control_keys.h"

#include <gtest/gtest.h>

namespace ortin::test {
namespace {

// One row of the key table: a control, the stroke it gets and the command expected back. CaseName
// turns the name into the test's name, and GoogleTest takes only letters, digits and underscores
// there, with no two rows of a suite alike.
struct ControlKeyCase {
    const char* name;
    KeyControl control;
    KeyStroke key;
    KeyCommand command;
};

// The flags after the key stand in the order Shift, Ctrl, Alt, and those left out keep their
// defaults. So {Tab, false, true} is Ctrl+Tab, and {Tab, false, false, true} is Alt+Tab.
constexpr KeyStroke kTab{ControlKey::Tab};
constexpr KeyStroke kShiftTab{ControlKey::Tab, true};
// Shift+Tab has two forms here, Tab with the Shift flag and a Backtab key of its own. The picker
// rows use both, and both must move the focus back.
constexpr KeyStroke kBacktab{ControlKey::Backtab, true};
constexpr KeyStroke kCtrlTab{ControlKey::Tab, false, true};
constexpr KeyStroke kCtrlShiftTab{ControlKey::Backtab, true, true};
constexpr KeyStroke kAltTab{ControlKey::Tab, false, false, true};
constexpr KeyStroke kEnter{ControlKey::Enter};
constexpr KeyStroke kShiftEnter{ControlKey::Enter, true};
constexpr KeyStroke kCtrlEnter{ControlKey::Enter, false, true};
constexpr KeyStroke kAltEnter{ControlKey::Enter, false, false, true};
constexpr KeyStroke kDown{ControlKey::Down};
constexpr KeyStroke kAltDown{ControlKey::Down, false, false, true};
// Alt+Down with Ctrl added: it shows that the calendar opens only when Ctrl is up, not whenever
// Alt is down.
constexpr KeyStroke kCtrlAltDown{ControlKey::Down, false, true, true};
constexpr KeyStroke kOther{ControlKey::Other};

class ControlKeyTest : public testing::TestWithParam<ControlKeyCase> {};

// The decision needs just the control's kind and the stroke, so no window is made and nothing gets
// the focus.
TEST_P(ControlKeyTest, DecideControlKey_AsTheDesktopDoes)
{
    const ControlKeyCase& c = GetParam();
    EXPECT_EQ(DecideControlKey(c.control, c.key), c.command);
}

// One stroke can have a different answer for each control. Plain Tab gives FocusNext in the
// picker, Swallow in the report box and None on a button, so a change to the Tab rule has to be
// checked against all three. Swallow and None are separate answers: the report box swallows Tab
// but answers None to Alt+Tab.
INSTANTIATE_TEST_SUITE_P(
    Keys, ControlKeyTest,
    testing::Values(
        // The picker is one control: Tab leaves it at once, either way.
        ControlKeyCase{"picker_tab_moves_on", KeyControl::DatePicker, kTab, KeyCommand::FocusNext},
        ControlKeyCase{"picker_shift_tab_moves_back", KeyControl::DatePicker, kShiftTab, KeyCommand::FocusPrevious},
        ControlKeyCase{"picker_backtab_moves_back", KeyControl::DatePicker, kBacktab, KeyCommand::FocusPrevious},
        ControlKeyCase{"picker_ctrl_tab_left_to_the_window", KeyControl::DatePicker, kCtrlTab, KeyCommand::None},
        ControlKeyCase{"picker_alt_down_opens_the_calendar", KeyControl::DatePicker, kAltDown, KeyCommand::OpenCalendar},
        ControlKeyCase{"picker_down_steps_the_date", KeyControl::DatePicker, kDown, KeyCommand::None},
        ControlKeyCase{"picker_ctrl_alt_down_is_no_command", KeyControl::DatePicker, kCtrlAltDown, KeyCommand::None},
        ControlKeyCase{"picker_enter_is_its_own", KeyControl::DatePicker, kEnter, KeyCommand::None},
        // The report box keeps Tab; Ctrl+Tab leaves it.
        ControlKeyCase{"report_tab_kept", KeyControl::ReportBox, kTab, KeyCommand::Swallow},
        ControlKeyCase{"report_shift_tab_kept", KeyControl::ReportBox, kBacktab, KeyCommand::Swallow},
        ControlKeyCase{"report_ctrl_tab_moves_on", KeyControl::ReportBox, kCtrlTab, KeyCommand::FocusNext},
        ControlKeyCase{"report_ctrl_shift_tab_moves_back", KeyControl::ReportBox, kCtrlShiftTab, KeyCommand::FocusPrevious},
        ControlKeyCase{"report_alt_tab_left_to_the_window", KeyControl::ReportBox, kAltTab, KeyCommand::None},
        ControlKeyCase{"report_enter_is_its_own", KeyControl::ReportBox, kEnter, KeyCommand::None},
        // Enter presses a button, as Space does.
        ControlKeyCase{"button_enter_presses", KeyControl::Button, kEnter, KeyCommand::Press},
        ControlKeyCase{"button_shift_enter_presses", KeyControl::Button, kShiftEnter, KeyCommand::Press},
        ControlKeyCase{"button_ctrl_enter_does_not", KeyControl::Button, kCtrlEnter, KeyCommand::None},
        ControlKeyCase{"button_alt_enter_does_not", KeyControl::Button, kAltEnter, KeyCommand::None},
        ControlKeyCase{"button_tab_moves_as_ever", KeyControl::Button, kTab, KeyCommand::None},
        ControlKeyCase{"other_control_enter", KeyControl::Other, kEnter, KeyCommand::None},
        ControlKeyCase{"other_key", KeyControl::ReportBox, kOther, KeyCommand::None}),
    CaseName);

}  // namespace
}  // namespace ortin::test
