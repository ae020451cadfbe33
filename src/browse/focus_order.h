#pragma once
// Where the focus goes when the window moves it on by itself: from a number box
// after Enter or a rejected key, and from the date picker once a picked date has
// been searched and the picker hides.

#include <cstddef>
#include <optional>
#include <span>

namespace ortin {

// One control of the window's tab order (its own controls in their order, each
// group box followed by the controls inside it), as the focus rule sees it.
struct TabOrderControl {
    bool CanTakeFocus = false;  // it and its parents shown and enabled, with a tab stop
    bool OnWindow = false;      // directly on the window, not inside a group box
};

// The control the focus moves on to from the control at `from`: the first one after
// it that can take the focus and lies directly on the window, the search wrapping
// from the end of the tab order to its start; `from` itself is never chosen. None
// when no control qualifies (then the focus stays where it is, or after a date pick
// goes to the window itself). `from` beyond the end searches from the start.
//
// The number boxes and the date picker all sit in one group box, so the focus
// always lands on a control whose leaving runs no handler: the event table, or
// the report box below the print panel while that is shown.
std::optional<std::size_t> NextFocusOnWindow(std::span<const TabOrderControl> order, std::size_t from);

}  // namespace ortin
