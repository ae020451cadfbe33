// The one json writer: commas between members and elements at every depth, strings
// escaped as RFC 8259 asks, numbers, and a piece written through a cursor.
#include "archive_builder.h"
#include "json_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace ortin {
namespace {

using test::CaseName;
using test::PrintTo;

// A case is a set of calls on a fresh writer and the exact text they must leave; any blank or
// stray comma fails it.
struct JsonCase {
    const char* name;
    std::function<void(JsonWriter&)> write;
    std::string text;
};

class Json : public ::testing::TestWithParam<JsonCase> {};

TEST_P(Json, IsWrittenAsRfc8259AsksWithoutBlanks)
{
    JsonWriter json;
    GetParam().write(json);
    EXPECT_EQ(json.text(), GetParam().text);
    // The order matters: text() only looks, while take() hands the text over and leaves the writer
    // empty, so the check for "" has to come last.
    EXPECT_EQ(json.take(), GetParam().text);
    EXPECT_EQ(json.text(), "") << "taken";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Json,
    ::testing::Values(
        JsonCase{"empty_object_and_array",
                 [](JsonWriter& json) {
                     json.beginObject();
                     json.key("a");
                     json.beginArray();
                     json.endArray();
                     // The comma before "b" is due because a member came before it, even though
                     // that member's array was empty; the empty array itself gets none.
                     json.key("b");
                     json.beginObject();
                     json.endObject();
                     json.endObject();
                 },
                 R"({"a":[],"b":{}})"},
        JsonCase{"commas_at_every_depth",
                 [](JsonWriter& json) {
                     json.beginArray();
                     // The second object needs a comma before it, yet its own first key must have
                     // none, so the writer has to know at each depth whether something was already
                     // written there.
                     for (int i = 0; i < 2; ++i) {
                         json.beginObject();
                         json.key("n");
                         json.number(i);
                         json.key("list");
                         json.beginArray();
                         json.boolean(true);
                         json.boolean(false);
                         json.null();
                         json.endArray();
                         json.endObject();
                     }
                     json.endArray();
                     json.lineEnd();
                 },
                 "[{\"n\":0,\"list\":[true,false,null]},{\"n\":1,\"list\":[true,false,null]}]\n"},
        JsonCase{"numbers",
                 [](JsonWriter& json) {
                     json.beginArray();
                     // 9007199254740993 is 2^53 + 1, which a double can't hold, so it comes out
                     // right only if the number stays an integer all the way. 9 and 10, 9999 and
                     // 10000 stand where the number of digits grows.
                     for (const std::int64_t n : {0LL, 9LL, 10LL, 255LL, 7928LL, 9999LL, 10000LL, -1LL, 9007199254740993LL})
                         json.number(n);
                     json.endArray();
                 },
                 "[0,9,10,255,7928,9999,10000,-1,9007199254740993]"},
        JsonCase{"strings_escaped",
                 [](JsonWriter& json) {
                     json.beginArray();
                     json.string("plain Кириллица");
                     json.string("a\"b\\c");
                     json.string(std::string("\n\t\x01\x1F\x7F", 5));
                     // 0xFF never occurs in valid UTF-8, so that byte is replaced by U+FFFD, the
                     // bytes EF BF BD, and the text around it is kept.
                     json.string("bad \xFF byte");
                     json.endArray();
                 },
                 "[\"plain Кириллица\",\"a\\\"b\\\\c\",\"\\u000a\\u0009\\u0001\\u001f\x7F\",\"bad \xEF\xBF\xBD byte\"]"},
        JsonCase{"a_piece_and_what_it_writes_in_place",
                 [](JsonWriter& json) {
                     json.beginObject();
                     json.key("before");
                     json.number(1);
                     // The cursor takes up the writer's comma state and gives it back: "cell" gets
                     // a comma because "before" was written, and "after" gets one because the
                     // piece wrote members.
                     json.piece(64, [](JsonCursor& piece) {
                         piece.key("cell");
                         // The callback fills the room it is given and returns how many characters
                         // it used: 1 gives "x", and 0 below gives null, not an empty string.
                         piece.plainStringOrNull(8, [](std::span<char> room) {
                             room[0] = 'x';
                             return std::size_t{1};
                         });
                         piece.key("none");
                         piece.plainStringOrNull(8, [](std::span<char>) { return std::size_t{0}; });
                     });
                     json.key("after");
                     json.plainString("y");
                     json.endObject();
                 },
                 R"({"before":1,"cell":"x","none":null,"after":"y"})"}),
    CaseName);

// Every piece has room made for it, its comma too, wherever the text's room runs out:
// each kind of piece written at every place before and across the first two growths.
TEST(JsonWriter, MakesRoomForEveryPieceAndItsComma)
{
    // Each round makes the filler one character longer, which moves everything after it by one
    // byte, so each piece in turn meets the end of the room.
    for (std::size_t before = 0; before < 600; ++before) {
        const std::string filler(before, 'x');
        JsonWriter json;
        json.beginArray();
        json.plainString(filler);
        json.plainString("ab");
        json.beginObject();
        json.key("k");
        json.null();
        json.endObject();
        json.boolean(false);
        json.string("a\"b");
        json.number(7);
        json.endArray();
        // ASSERT stops at the first length that fails and prints it, instead of repeating the
        // failure for the lengths after it.
        ASSERT_EQ(json.take(), "[\"" + filler + "\",\"ab\",{\"k\":null},false,\"a\\\"b\",7]") << before;
    }
}

// A history report goes out in pieces: what was passed on is forgotten, the writing
// goes on where it stood.
TEST(JsonWriter, ClearedTextGoesOnWhereItStood)
{
    JsonWriter json;
    json.beginArray();
    json.number(1);
    EXPECT_EQ(json.text(), "[1");
    // clear() drops the text but not the open array or the fact that it has an element. So 2 still
    // gets its comma, and "[1" followed by ",2]" makes the whole "[1,2]".
    json.clear();
    json.number(2);
    json.endArray();
    EXPECT_EQ(json.text(), ",2]");
}

}  // namespace
}  // namespace ortin
