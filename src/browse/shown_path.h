#pragma once
// A path, or any text a user gave, as captions and messages show it.

// Std
#include <string>
#include <string_view>

namespace ortin {

// `path` with each control character (below 0x20, and 0x7F) written as "\n", "\r",
// "\t" or "\xHH", so that a name holding a line break stays on its line; everything
// else as it is. Showing a shown text again changes nothing.
std::string ShownPath(std::string_view path);
// The same appended to `out`.
void AppendShownPath(std::string& out, std::string_view path);

}  // namespace ortin
