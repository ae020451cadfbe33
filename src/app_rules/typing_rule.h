#pragma once
// The rule of a typing limit on an edit box that leaves what the program writes alone:
// the program may show a 17-character date-time in a box where the user may type only
// 2 characters. Lengths are counted in the box's characters.

#include <cstddef>

namespace ortin {

// Whether a change of the box's text is allowed: texts written by the program
// (`userEdit` false) always are; a user's change is allowed when the new text is at
// most `limit` characters long, or shorter than the text before the change.
bool TypingAllowed(std::ptrdiff_t newLength, std::ptrdiff_t previousLength, int limit, bool userEdit);

}  // namespace ortin
