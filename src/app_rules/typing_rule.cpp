/*
 * Judges an edit by lengths alone: with limit 2, a user may cut 17 characters to 16 but not
 * replace them with another 17.
 */
#include "typing_rule.h"

namespace ortin {

bool TypingAllowed(std::ptrdiff_t newLength, std::ptrdiff_t previousLength, int limit, bool userEdit)
{
    return !userEdit || newLength <= limit || newLength < previousLength;
}

}  // namespace ortin
