// The plain writer: layout of compact and indented text, escaping, numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/json/json_writer.h"

namespace vistel {
namespace {

// Both layout tests run this same call sequence, so their expected texts differ in blanks and line
// breaks alone. The keys are written without any comma or indent call: the writer has to place
// these itself, before the second and later members of an object or array and again after a nested
// value has closed.
void WriteSample(JsonWriter& w) {
    w.BeginObject();
    w.Key("name").String("a");
    w.Key("list").BeginArray().Int(1).Int(-2).EndArray();
    // An empty array or object is the edge case of the indented layout: it must close on the same
    // line, as [] or {}, with no line break between the brackets.
    w.Key("empty").BeginArray().EndArray();
    w.Key("none").BeginObject().EndObject();
    w.Key("nested").BeginObject().Key("ok").Bool(true).Key("n").Null().EndObject();
    w.EndObject();
}

TEST(JsonWriter, CompactLayout) {
    JsonWriter w(false);
    WriteSample(w);
    EXPECT_EQ(w.Text(), R"({"name":"a","list":[1,-2],"empty":[],"none":{},"nested":{"ok":true,"n":null}})");
}

TEST(JsonWriter, IndentedLayoutUsesFourBlanksALevel) {
    JsonWriter w(true);
    WriteSample(w);
    EXPECT_EQ(w.Text(),
              "{\n"
              "    \"name\": \"a\",\n"
              "    \"list\": [\n"
              "        1,\n"
              "        -2\n"
              "    ],\n"
              "    \"empty\": [],\n"
              "    \"none\": {},\n"
              "    \"nested\": {\n"
              "        \"ok\": true,\n"
              "        \"n\": null\n"
              "    }\n"
              "}");
}

TEST(JsonWriter, EscapesAndRepairsText) {
    struct Case {
        const char* name;
        std::string in;
        // The expected text includes the surrounding quotes, since Quote returns a complete JSON
        // string.
        std::string out;
    };
    // Malformed UTF-8 is replaced byte by byte with U+FFFD (EF BF BD): the cut sequence E2 82
    // gives two replacements, the surrogate ED A0 80 three and F4 90 80 80 four.
    const Case cases[] = {
        {"plain", "abc", R"("abc")"},
        {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
        {"short escapes", "\n\r\t\b\f", R"("\n\r\t\b\f")"},
        {"other control characters", std::string("\x01\x1f", 2) + std::string(1, '\0'), R"("\u0001\u001f\u0000")"},
        {"slash stays", "a/b", R"("a/b")"},
        {"valid UTF-8 stays", "\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xBC\xE2\x82\xAC\xF0\x9F\x98\x80\""},
        {"stray continuation byte", "a\x80z", "\"a\xEF\xBF\xBDz\""},
        {"truncated sequence at end", "a\xE2\x82", "\"a\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"overlong form", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"surrogate half", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (auto& c : cases) EXPECT_EQ(JsonWriter::Quote(c.in), c.out) << c.name;
}

TEST(JsonWriter, NumbersInShortestRoundTripForm) {
    JsonWriter w;
    // A float gets the shortest digits that restore it as a float, so 0.1f gives 0.1 and not
    // 0.10000000149011612. The two integers are the ends of their 64-bit ranges, and NaN and
    // infinity, which JSON cannot express, become null.
    w.BeginArray()
        .Float(0.1f)
        .Double(0.1)
        .Float(2.0f)
        .Double(1e300)
        .Uint(std::numeric_limits<uint64_t>::max())
        .Int(std::numeric_limits<int64_t>::min())
        .Float(std::numeric_limits<float>::quiet_NaN())
        .Double(-std::numeric_limits<double>::infinity())
        .EndArray();
    EXPECT_EQ(w.Text(), "[0.1,0.1,2,1e+300,18446744073709551615,-9223372036854775808,null,null]");
}

}  // namespace
}  // namespace vistel
