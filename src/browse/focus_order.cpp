/*
 * Walks the tab order circularly, at most one full lap, so the search ends even when no control
 * qualifies.
 */
#include "focus_order.h"

namespace ortin {

std::optional<std::size_t> NextFocusOnWindow(std::span<const TabOrderControl> order, std::size_t from)
{
    const std::size_t count = order.size();
    // With from 4 of 5 controls, start is 5 and the first index tried is 0.
    const std::size_t start = from < count ? from + 1 : 0;
    for (std::size_t step = 0; step < count; ++step) {
        const std::size_t index = (start + step) % count;
        if (index == from)
            continue;
        if (order[index].CanTakeFocus && order[index].OnWindow)
            return index;
    }
    return std::nullopt;
}

}  // namespace ortin
