/*
 * Pure string rules that derive the application title and finish error messages.
 */
#include "app_texts.h"

namespace ortin {

std::string ApplicationTitleFor(std::string_view programFileName)
{
    // Folders go first, or the dot in "/a.b/prog" would end the title early.
    const auto slash = programFileName.find_last_of('/');
    if (slash != std::string_view::npos)
        programFileName.remove_prefix(slash + 1);
    std::string title(programFileName.substr(0, programFileName.find('.')));
    for (std::size_t i = 1; i < title.size(); ++i) {
        if (title[i] >= 'A' && title[i] <= 'Z')
            title[i] = static_cast<char>(title[i] - 'A' + 'a');
    }
    return title;
}

std::string ErrorBoxText(std::string_view message)
{
    std::string text(message);
    // Compared unsigned: where char is signed, a UTF-8 byte such as 0xD0 would sort below '.'.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

}  // namespace ortin
