// A path as captions and messages show it: every control character escaped, so that the
// caption, a report's first line and a message each stay one line.
#include "archive_builder.h"
#include "shown_path.h"
#include "view_routine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ortin {
namespace {

using test::CaseName;
using test::PrintTo;

struct ShownCase {
    const char* name;
    std::string path;
    std::string shown;
};

class Shown : public ::testing::TestWithParam<ShownCase> {};

TEST_P(Shown, KeepsTheNameOnItsLine)
{
    EXPECT_EQ(ShownPath(GetParam().path), GetParam().shown);
    EXPECT_EQ(ShownPath(GetParam().shown), GetParam().shown) << "shown again, as ortin4report's captions are";
}

INSTANTIATE_TEST_SUITE_P(Paths, Shown,
                         ::testing::Values(ShownCase{"plain", "/srv/объект 1/a.dat", "/srv/объект 1/a.dat"},
                                           ShownCase{"line_breaks_and_tab", "a\nb\r\tc", "a\\nb\\r\\tc"},
                                           ShownCase{"other_controls", std::string("a\x01\x1B\x7F\0", 5),
                                                     "a\\x01\\x1B\\x7F\\x00"},
                                           ShownCase{"windows_backslashes_as_they_are", "C:\\a\\b.dat",
                                                     "C:\\a\\b.dat"}),
                         CaseName);

struct CaptionCase {
    const char* name;
    std::function<std::string()> caption;
    std::string expected;
};

class OneLineCaption : public ::testing::TestWithParam<CaptionCase> {};

// A file name on Linux may hold a line feed, and the date of a search is any text the
// view state holds: the caption shows both escaped.
TEST_P(OneLineCaption, WhateverTheNameAndTheDate)
{
    EXPECT_EQ(GetParam().caption(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Captions, OneLineCaption,
    ::testing::Values(
        CaptionCase{"plain_name", [] { return PlainCaption("/a/x\ny.dat"); }, "Архив: файл /a/x\\ny.dat"},
        CaptionCase{"date_search", [] { return DateCaption("/a/x\ty.dat", "1\n.02.24"); },
                    "Архив: файл /a/x\\ty.dat  1\\n.02.24"},
        CaptionCase{"entry", [] { return EntryCaption("/a/\x1B.dat", 7); }, "Архив: файл /a/\\x1B.dat вход № 7"}),
    CaseName);

}  // namespace
}  // namespace ortin
