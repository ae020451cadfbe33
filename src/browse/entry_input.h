#pragma once
// The decisions behind the two number boxes (Edit1, EditNVh) and the date picker:
// which keys the key filter lets through, how a box's text reads as an entry
// number, and the text of a sought date. The window applies the outcomes.

#include <cstdint>
#include <string>
#include <string_view>

namespace ortin {

// Windows virtual-key codes, the key filter's vocabulary. The window maps its
// toolkit's keys onto these before it asks DecideKey.
namespace vk {
inline constexpr int Backspace = 8;
inline constexpr int Enter = 13;
inline constexpr int Shift = 16;
inline constexpr int Control = 17;
inline constexpr int Alt = 18;
inline constexpr int Escape = 27;
inline constexpr int Space = 32;
inline constexpr int End = 35;
inline constexpr int Home = 36;
inline constexpr int Left = 37;
inline constexpr int Up = 38;
inline constexpr int Right = 39;
inline constexpr int Down = 40;
inline constexpr int Delete = 46;
inline constexpr int Digit0 = 48;  // main keyboard, 48..57
inline constexpr int LetterA = 65; // 65..90
inline constexpr int Numpad0 = 96; // numeric keypad, 96..105
inline constexpr int Unmapped = 255;  // a key with no code of its own above
}  // namespace vk

enum class KeyAction {
    None,              // the key goes on to the box
    SignalThenMoveOn,  // signal an input error, then move the focus on
    MoveOn,            // move the focus on (Enter in a box that holds text)
};

// The key filter: main-keyboard digits, Backspace, Left, Right and Delete pass;
// Enter moves the focus on, after an error signal when the box is empty; every
// other key (keypad digits, the modifiers' own key-downs, letters, Up, Escape ...)
// is an input error that moves the focus on.
KeyAction DecideKey(int virtualKey, bool boxEmpty);

enum class EntryNumberKind {
    Empty,         // no text at all
    NotAnInteger,  // not an optional sign and decimal digits, or beyond 32 bits
    OutOfRange,    // an integer below 1 or above 255
    Valid,         // 1..255
};

struct EntryNumberParse {
    EntryNumberKind Kind = EntryNumberKind::Empty;
    std::int32_t Value = 0;   // the integer read; 0 unless OutOfRange or Valid
    std::string ErrorText;    // for NotAnInteger: "'<text>' is not a valid integer value"
};

inline constexpr std::int32_t kFirstEntryNumber = 1;
inline constexpr std::int32_t kLastEntryNumber = 255;

// Reads a box's text (UTF-8) as an entry number. An integer is an optional '+' or
// '-' followed by one or more decimal digits that fits a signed 32-bit integer:
// "007" is 7, "-5" and "000" are out of range; " 7", "1a", "+" and "2147483648"
// are not integers.
EntryNumberParse ParseEntryNumber(std::string_view text);

// The message of a text that is not an integer, without the final full stop.
std::string NotAnIntegerText(std::string_view text);

// The sought date: two-digit day, month and year modulo 100 joined by full stops
// ("24.05.18" for 24 May 2018). Years before 0 count down modulo 100 as well.
std::string SearchDateText(int day, int month, int year);

}  // namespace ortin
