#pragma once
// Plain text rules of the application: its title and the text of the standard error box.

#include <string>
#include <string_view>

namespace ortin {

// The application's title: the program file's name (no folder) up to its first full
// stop, every letter after the first in lower case; the first stays as it is:
// "ortin4doc" -> "ortin4doc", "ORTIN4DOC.EXE" -> "Ortin4doc". Only ASCII letters
// change case.
std::string ApplicationTitleFor(std::string_view programFileName);

// The text of the standard error box: the failure's message, followed by a full stop
// when its last character sorts after '.' (letters, digits, '/', ':'...). An empty
// message stays empty. UTF-8 non-ASCII characters sort after '.', as letters do.
std::string ErrorBoxText(std::string_view message);

}  // namespace ortin
