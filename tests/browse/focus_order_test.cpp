#include "archive_builder.h"
#include "focus_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ortin {
namespace {

using test::PrintTo;

// A tab order written as letters, one per control: 'W' can take the focus and lies
// on the window, 'w' lies on the window but cannot take the focus (hidden or
// disabled), 'G' can take the focus inside a group box, 'g' cannot.
std::vector<TabOrderControl> order(const std::string& letters)
{
    std::vector<TabOrderControl> controls;
    for (char letter : letters)
        controls.push_back({letter == 'W' || letter == 'G', letter == 'W' || letter == 'w'});
    return controls;
}

struct FocusCase {
    const char* name;
    const char* order;
    std::size_t from;
    std::optional<std::size_t> next;
};

class NextFocusOnWindowTest : public testing::TestWithParam<FocusCase> {};

TEST_P(NextFocusOnWindowTest, Chooses)
{
    EXPECT_EQ(NextFocusOnWindow(order(GetParam().order), GetParam().from), GetParam().next);
}

// The window's own order: StringGrid1, ToolBar1, RichEdit1, GroupBox3 with its ten controls
// (Button8, Button9, Edit1, Button6, Button5, Button4, Button3, DateTimePicker2,
// Button7, EditNVh), GroupBoxPrint with But1, But3, But5, then RichEdit2.
INSTANTIATE_TEST_SUITE_P(
    Orders, NextFocusOnWindowTest,
    testing::Values(
        // From EditNVh (13), the report panel hidden: round to the table.
        FocusCase{"entry_box_wraps_to_table", "WwWgGGGGGGGGGGggggw", 13, 0},
        // The panel shown: its buttons lie in a group box, RichEdit2 on the window.
        FocusCase{"entry_box_to_RichEdit2", "WwWgGGGGGGGGGGgGGGW", 13, 18},
        // From the picker (11) the same rule; from Edit1 (6) too.
        FocusCase{"picker_wraps_to_table", "WwWgGGGGGGGGGGggggw", 11, 0},
        FocusCase{"edit1_to_RichEdit2", "WwWgGGGGGGGGGGgGGGW", 6, 18},
        FocusCase{"first_after_from_wins", "GWGW", 0, 1},
        FocusCase{"hidden_table_skipped", "wWGG", 3, 1},
        FocusCase{"from_itself_never_chosen", "GWG", 1, std::nullopt},
        FocusCase{"nothing_qualifies", "GgwG", 0, std::nullopt},
        FocusCase{"empty_order", "", 0, std::nullopt},
        FocusCase{"from_beyond_end_starts_at_first", "wW", 5, 1}),
    test::CaseName);

}  // namespace
}  // namespace ortin
