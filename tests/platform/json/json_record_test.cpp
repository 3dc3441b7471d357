// Records read from and written to JSON through their Fields() declaration.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <memory_resource>
#include <thread>

#include "platform/core/record_arena.h"
#include "platform/json/json_reader.h"
#include "platform/json/json_record_writer.h"
#include "sample_record.h"
#include "support/log_capture.h"

namespace vistel {
namespace {

using test::ExpectSame;
using test::Filled;
using test::Sample;

// Reads JSON text into records, either as a new record from ReadJson or into the caller's own
// through ReadJsonInto, and writes records back with WriteJson. A member of the wrong type
// normally costs only that member and goes to the log, while broken JSON or a wrong root comes
// back as the error of the whole read. Tests that count warnings install a LogCapture before the
// read and take its texts before uninstalling it. The last tests build documents of several
// megabytes to check that a long list gives the same values, paths and errors as a short one.
TEST(ReadJson, EveryKindOfField) {
    // The forms are mixed on purpose: vectors come as objects and as arrays, v4 names its members
    // in reverse, and curve keys have three numbers, four numbers or names. The stamp 4000000000
    // fits an unsigned 32-bit field but would overflow a signed one.
    auto r = ReadJson<Sample>(R"({
        "flag": true, "count": -7, "stamp": 4000000000, "big": -1152921504606846976,
        "ratio": 0.1, "precise": 0.1, "text": "Gr\u00fc\u00dfe \"quoted\"\n",
        "v2": {"x": 1.5, "y": -2}, "v3": [0.3, 1e-7, 3e7], "v4": {"w": 4, "z": 3, "y": 2, "x": 1},
        "q": [0.1, 0.3, -0.2, 0.9], "color": [0.25, 0.5, 0.75, 0.125],
        "curve": [[0, 0, 0, 1.5], {"time": 0.5, "value": 2, "inTangent": -1, "outTangent": 1}, [1, 1, 0.25]],
        "names": ["a", "", "c"], "inner": {"x": 2, "ids": [3, 1, 2]}, "maybe": [{"ids": [9]}]
    })");
    ASSERT_TRUE(r) << r.error();
    ExpectSame(*r, Filled());
}

// A record whose defaults are not the zero values, to see that they survive.
struct Defaults {
    int32_t link = -1;
    std::string name = "unset";
    float scale = 1;
    Color tint = Color::Red();
    std::vector<int32_t> ids{1, 2};
    // Absent is a state of its own here, different from an empty list: a missing or null member
    // leaves nullopt, while [] makes the list present with no elements.
    std::optional<std::vector<int32_t>> maybe;
    // The order of these calls is also the order in which WriteJson puts out the members, so
    // moving a line changes the written text.
    void Fields(FieldVisitor& v) {
        v("link", link);
        v("name", name);
        v("scale", scale);
        v("tint", tint);
        v("ids", ids);
        v("maybe", maybe);
    }
};

// Each row lists the expected value of every field, so it also proves that the members its
// document leaves out were not touched.
TEST(ReadJson, MissingNullAndUnknownMembers) {
    struct Case {
        const char* name;
        const char* doc;
        int32_t link;
        const char* text;
        float scale;
        Color tint;
        std::vector<int32_t> ids;
        std::optional<std::vector<int32_t>> maybe;
    };
    // The default tint is {1, 0, 0, 1}, and partial colours build on it: [0,1,0] gives {0, 1, 0,
    // 1} with the old alpha, and {"g":0.5} gives {1, 0.5, 0, 1}.
    const Color red = Color::Red();
    // Null means something else inside a list than as a member: an element cannot be left out, so
    // [null,3] becomes {0, 3} with a zero in the first place.
    const Case cases[] = {
        {"empty object keeps every default", "{}", -1, "unset", 1, red, {1, 2}, std::nullopt},
        {"null counts as missing", R"({"link":null,"name":null,"tint":null,"ids":null,"maybe":null})", -1, "unset", 1,
         red, {1, 2}, std::nullopt},
        {"unknown and differently cased names are ignored", R"({"Link":5,"LINK":6,"other":{"a":[1]},"scale ":3})", -1,
         "unset", 1, red, {1, 2}, std::nullopt},
        {"members in any order", R"({"maybe":[],"scale":2,"name":"n","link":0})", 0, "n", 2, red, {1, 2},
         std::vector<int32_t>{}},
        {"repeated members apply in order, null changing nothing", R"({"link":1,"link":2,"name":"a","name":null})", 2,
         "a", 1, red, {1, 2}, std::nullopt},
        {"a list in the document replaces the default", R"({"ids":[7],"maybe":[null,3]})", -1, "unset", 1, red, {7},
         std::vector<int32_t>{0, 3}},
        {"a colour without alpha keeps it", R"({"tint":[0,1,0]})", -1, "unset", 1, {0, 1, 0, 1}, {1, 2},
         std::nullopt},
        {"a colour object may name some channels", R"({"tint":{"g":0.5}})", -1, "unset", 1, {1, 0.5f, 0, 1}, {1, 2},
         std::nullopt},
    };
    for (auto& c : cases) {
        auto r = ReadJson<Defaults>(c.doc);
        ASSERT_TRUE(r) << c.name << ": " << r.error();
        EXPECT_EQ(r->link, c.link) << c.name;
        EXPECT_EQ(r->name, c.text) << c.name;
        EXPECT_EQ(r->scale, c.scale) << c.name;
        EXPECT_EQ(r->tint, c.tint) << c.name;
        EXPECT_EQ(r->ids, c.ids) << c.name;
        EXPECT_EQ(r->maybe, c.maybe) << c.name;
    }
}

TEST(ReadJson, WholeNumbersWithinTheFieldsWidth) {
    struct Ints {
        int32_t i = 0;
        uint32_t u = 0;
        int64_t l = 0;
        void Fields(FieldVisitor& v) {
            v("i", i);
            v("u", u);
            v("l", l);
        }
    };
    // The lowest values of both signed types and the highest of the unsigned one must arrive
    // exactly, with no clamping or wrapping.
    auto r = ReadJson<Ints>(R"({"i":-2147483648,"u":4294967295,"l":-9223372036854775808})");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->i, INT32_MIN);
    EXPECT_EQ(r->u, UINT32_MAX);
    EXPECT_EQ(r->l, INT64_MIN);
    // What counts is the value, not the spelling: a fraction of zero or an exponent is accepted
    // when the result is whole, so 1e2 reads as 100 and -0.0 as 0.
    auto d = ReadJson<Ints>(R"({"i":2147483647.0,"u":1e2,"l":-0.0})");
    ASSERT_TRUE(d) << d.error();
    EXPECT_EQ(d->i, INT32_MAX);
    EXPECT_EQ(d->u, 100u);
    EXPECT_EQ(d->l, 0);

    // Out of range or not a whole number: refused, the field keeps its default.
    const char* refused[] = {
        R"({"i":2147483648})", R"({"i":-2147483649})", R"({"i":1.5})",  R"({"u":-1})",
        R"({"u":4294967296})", R"({"u":4294967296.0})", R"({"l":9223372036854775808})",
        R"({"l":9223372036854775808.0})", R"({"i":"1"})", R"({"i":true})",
    };
    // Several documents lie just one past a limit. 9223372036854775808.0 is the treacherous one:
    // INT64_MAX converted to double rounds up to that same number, so a plain "not greater than
    // the maximum" check in doubles would let it through.
    for (const char* doc : refused) {
        auto logs = test::LogCapture::Install(false);
        auto read = ReadJson<Ints>(doc);
        const size_t warnings = logs->Texts(LogType::Warning).size();
        // Uninstalling comes before the assertions, because a failing ASSERT leaves the test at
        // once and would skip it.
        logs->Uninstall();
        ASSERT_TRUE(read) << doc;
        EXPECT_EQ(read->i, 0) << doc;
        EXPECT_EQ(read->u, 0u) << doc;
        EXPECT_EQ(read->l, 0) << doc;
        EXPECT_EQ(warnings, 1u) << doc;
    }
}

// A member of the wrong type is refused on its own: the field keeps its default, the rest
// of the document is read, and one warning names the member's path.
TEST(ReadJson, AWrongTypedMemberKeepsItsDefaultAndIsLoggedWithItsPath) {
    struct Case {
        const char* member;  // placed before "precise":2.5
        // Only the middle of the message; the loop adds the "ReadJson: " in front and "; it keeps
        // its default" behind.
        std::string warning;
        // Does nothing unless a row sets it. Rows need it when part of the member is still
        // accepted, to put those parts into the expected record.
        std::function<void(Sample&)> expect = [](Sample&) {};
    };
    const std::string number = "expected a whole number from -2147483648 to 2147483647";
    // Vectors, colours, rotations and curves are taken whole or not at all, while arrays and
    // nested records lose only the faulty part. A refused array element keeps its place with an
    // empty value, so ["a",1,"c"] becomes {"a", "", "c"} and later indices do not shift. 1e39 is a
    // valid number but exceeds the largest float, about 3.4e38.
    const Case cases[] = {
        {R"("flag":"true")", "field 'flag': expected true or false"},
        {R"("count":1.5)", "field 'count': expected a whole number from -2147483648 to 2147483647"},
        {R"("count":[1])", "field 'count': expected a whole number from -2147483648 to 2147483647"},
        {R"("stamp":-1)", "field 'stamp': expected a whole number from 0 to 4294967295"},
        {R"("ratio":"0.5")", "field 'ratio': expected a number"},
        {R"("ratio":1e39)", "field 'ratio': number out of single-precision range"},
        {R"("text":{"a":[1,2]})", "field 'text': expected a text"},
        {R"("v2":[1])", "field 'v2': expected {\"x\", \"y\"} or [x, y]"},
        {R"("v2":{"x":"1","y":2})", "field 'v2': expected {\"x\", \"y\"} or [x, y]"},  // not half applied
        {R"("v3":[1,2,3,4,5])", "field 'v3': expected {\"x\", \"y\", \"z\"} or [x, y, z]"},
        {R"("q":[0,0,0,0])", "field 'q': expected a rotation (a quaternion of non-zero length)"},
        {R"("color":[1,1])", "field 'color': expected {\"r\", \"g\", \"b\", \"a\"} or [r, g, b(, a)]"},
        {R"("curve":[[0,0],[1]])", "field 'curve': expected a list of curve keys [time, value, inTangent, outTangent]"},
        {R"("names":"a")", "field 'names': expected an array"},
        {R"("names":["a",1,"c"])", "field 'names[1]': expected a text",
         [](Sample& s) { s.names = {"a", "", "c"}; }},
        {R"("inner":[])", "field 'inner': expected an object"},
        {R"("inner":{"ids":[1,"x",3],"x":3})", "field 'inner.ids[1]': " + number,
         [](Sample& s) {
             // The text "x" leaves a zero between 1 and 3, and the x that follows the faulty list
             // is still read.
             s.inner.ids = {1, 0, 3};
             s.inner.x = 3;
         }},
        {R"("maybe":[{},{"x":true}])", "field 'maybe[1].x': expected a number",
         [](Sample& s) { s.maybe = std::vector<Sample::Inner>(2); }},
        {R"("maybe":{})", "field 'maybe': expected an array"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.member);
        auto logs = test::LogCapture::Install(false);
        // The good member comes after the faulty one, so it is read only if the reader skipped the
        // refused value to its exact end, even when that value is a nested object or array.
        const std::string doc = std::string("{") + c.member + R"(,"precise":2.5})";
        auto r = ReadJson<Sample>(doc);
        const auto warnings = logs->Texts(LogType::Warning);
        logs->Uninstall();
        ASSERT_TRUE(r) << r.error();
        Sample expected;
        expected.precise = 2.5;  // read after the refused member
        c.expect(expected);
        ExpectSame(*r, expected);
        // Comparing the whole list also catches a second warning for the same member, for example
        // one for each bad part of a vector.
        EXPECT_EQ(warnings, std::vector<std::string>{"ReadJson: " + c.warning + "; it keeps its default"});
    }
}

TEST(ReadJson, FilesWrittenByHandMayAskForEveryFaultToFailTheRead) {
    // The same fault that is otherwise logged becomes the error of the read, with the same path
    // and wording but without the log's prefix and ending.
    auto r = ReadJson<Sample>(R"({"precise":1,"inner":{"ids":[1,"x"]}})", JsonFieldFaults::FailTheRead);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), "field 'inner.ids[1]': expected a whole number from -2147483648 to 2147483647");
}

TEST(ReadJson, ManyRefusedMembersAreLoggedOnceEachUpToACount) {
    std::string doc = R"({"names":[)";
    // Bare numbers from 0 to 24 in a list of texts make 25 faults in one document.
    for (int i = 0; i < 25; ++i) doc += std::string(i ? "," : "") + std::to_string(i);
    doc += "]}";
    auto logs = test::LogCapture::Install(false);
    auto r = ReadJson<Sample>(doc);
    const auto warnings = logs->Texts(LogType::Warning);
    logs->Uninstall();
    ASSERT_TRUE(r) << r.error();
    // Refused elements are not dropped: all 25 places exist, each holding an empty text.
    EXPECT_EQ(r->names.size(), 25u);
    // The first 20 faults get a line each and one closing line counts the rest: 25 - 20 = 5, so 21
    // lines in all. This keeps a badly typed long list from flooding the log.
    ASSERT_EQ(warnings.size(), 21u);
    EXPECT_EQ(warnings[19], "ReadJson: field 'names[19]': expected a text; it keeps its default");
    EXPECT_EQ(warnings[20], "ReadJson: 5 more fields of the wrong type keep their defaults");
}

TEST(ReadJson, OnlyInvalidJsonOrAWrongRootFailsTheWholeDocument) {
    // These are valid JSON, so the error speaks of the root and does not carry the "not valid
    // JSON" prefix.
    for (const char* doc : {R"([])", R"("text")", R"(5)"}) {
        auto r = ReadJson<Sample>(doc);
        ASSERT_FALSE(r) << doc;
        EXPECT_EQ(r.error(), "the document's root is not an object") << doc;
    }
    // A byte-order mark before the document is skipped, not part of the JSON.
    auto marked = ReadJson<Sample>("\xEF\xBB\xBF{\"count\":4}");
    ASSERT_TRUE(marked) << marked.error();
    EXPECT_EQ(marked->count, 4);
    // Inside the text the mark is an ordinary character; the one after the closing brace is what
    // makes this document invalid.
    EXPECT_FALSE(ReadJson<Sample>("{\"count\":4,\"text\":\"\xEF\xBB\xBF\"} \xEF\xBB\xBF"))
        << "only at the start";
    auto bad = ReadJson<Sample>(R"({"count":1,})");
    ASSERT_FALSE(bad);
    // rfind with position 0 can match only at the very start, so this tests the prefix and leaves
    // the rest of the message open.
    EXPECT_EQ(bad.error().rfind("not valid JSON: ", 0), 0u) << bad.error();
    // Invalid JSON anywhere fails the document, also inside members nobody reads
    // and after the root object.
    const char* invalid[] = {
        R"({"unknown":[1,2,tru],"count":1})", R"({"unknown":"\x"})", R"({"unknown":{"a":01}})",
        R"({"unknown":nul})",                 R"({"count":1} x)",    R"({"count":1}{})",
        R"({"count":1)",                      R"({"v2":{"x":1,"q":[}})",
        "{\"text\":\"a\x01z\"}",              "{\"text\":\"\xC3\x28\"}",
        R"({"text":"a\qb"})",
    };
    for (const char* doc : invalid) {
        auto r = ReadJson<Sample>(doc);
        ASSERT_FALSE(r) << doc;
        EXPECT_EQ(r.error().rfind("not valid JSON: ", 0), 0u) << doc << ": " << r.error();
    }
    // The brackets are balanced, so nothing but the depth of 300 arrays can fail this document,
    // and the limit holds although the member's name is unknown.
    std::string deep = R"({"unknown":)" + std::string(300, '[') + std::string(300, ']') + "}";
    EXPECT_FALSE(ReadJson<Sample>(deep));
}

TEST(ReadJson, UnknownMembersOfAnyShapeAndEscapedNames) {
    auto r = ReadJson<Sample>(R"({"extra":{"a":[1,{"b":null}],"c":"\u00e9"},"c\u006funt":5,"te\u0078t":"t"})");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->count, 5);
    EXPECT_EQ(r->text, "t");
    // Texts with and without escapes, and one ending the document's last member.
    auto t = ReadJson<Sample>(R"({"names":["plain","q\"uote","\\","\u00fc\n",""],"text":"end"})");
    ASSERT_TRUE(t) << t.error();
    EXPECT_EQ(t->names, (std::vector<std::string>{"plain", "q\"uote", "\\", "\xC3\xBC\n", ""}));
    EXPECT_EQ(t->text, "end");
}

// Records kept by shared pointer (for records that cannot be copied).
struct Shared {
    std::string name;
    // An atomic can be neither copied nor moved, and so neither can this record; a list has to
    // hold it by pointer. It is not passed to the visitor, so it is neither read nor written.
    std::atomic<bool> busy{false};
    void Fields(FieldVisitor& v) { v("name", name); }
};
struct SharedList {
    std::vector<std::shared_ptr<Shared>> items;
    void Fields(FieldVisitor& v) { v("items", items); }
};

TEST(ReadJson, SharedRecordsInAListAreNeverNull) {
    auto r = ReadJson<SharedList>(R"({"items":[{"name":"a"},null,{}]})");
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->items.size(), 3u);
    // Null and {} both produce a record with default values in place of an empty pointer, so code
    // walking such a list may use each item without a check.
    for (auto& item : r->items) ASSERT_TRUE(item);
    EXPECT_EQ(r->items[0]->name, "a");
    EXPECT_EQ(r->items[1]->name, "");
    // The null is not restored on writing: it comes out as the default record it was read into.
    EXPECT_EQ(WriteJson(*r, false), R"({"items":[{"name":"a"},{"name":""},{"name":""}]})");
}

// Texts that allocate from a resource of their own, as the records of a long list do.
struct ArenaTexts {
    // The resource must be given at construction, so the caller builds the record and ReadJsonInto
    // fills it. Passing r to other makes a present, empty text on that resource, not an absent
    // one.
    explicit ArenaTexts(std::pmr::memory_resource* r) : name(r), path("unchanged", r), other(r) {}
    std::pmr::string name;
    std::pmr::string path;
    int32_t n = 0;
    std::optional<std::pmr::string> other;  // reached through the declaration, not in place
    void Fields(FieldVisitor& v) {
        v("name", name);
        v("path", path);
        v("n", n);
        v("other", other);
    }
};

TEST(ReadJson, TextsWithTheirOwnResourceAreReadIntoItAndWrittenLikeAnyText) {
    // Declared before the record so that it is destroyed after it; the texts return their memory
    // to the arena in their destructors.
    RecordArena arena;
    ArenaTexts r(&arena);
    auto logs = test::LogCapture::Install(false);
    // 300 characters do not fit in a string's built-in buffer, so reading the name has to
    // allocate, and the check on the reserved bytes means something.
    const std::string longName(300, 'n');
    auto read = ReadJsonInto(R"({"name":")" + longName + R"(","path":7,"n":3,"other":"o\u00e9"})", r);
    const auto warnings = logs->Texts(LogType::Warning);
    logs->Uninstall();
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(std::string_view(r.name), longName);
    EXPECT_EQ(r.name.get_allocator().resource(), &arena);
    EXPECT_GT(arena.BytesReserved(), 0u) << "the text was allocated elsewhere";
    EXPECT_EQ(r.path, "unchanged");
    EXPECT_EQ(warnings, std::vector<std::string>{"ReadJson: field 'path': expected a text; it keeps its default"});
    EXPECT_EQ(r.n, 3);
    ASSERT_TRUE(r.other);
    EXPECT_EQ(*r.other, "o\u00e9");
    EXPECT_EQ(WriteJson(r, false), R"({"name":")" + longName + R"(","path":"unchanged","n":3,"other":")" + "o\u00e9\"}");

    // null keeps the text; visitors that know nothing of resources see a plain text.
    ASSERT_TRUE(ReadJsonInto(R"({"name":null})", r));
    EXPECT_EQ(std::string_view(r.name), longName);
    // Capturing turns the text into a std::string, which is why the value is fetched as that type
    // and not as a pmr string.
    auto captured = CaptureFields([&](FieldVisitor& v) { r.Fields(v); });
    ASSERT_NE(FindField(captured, "path"), nullptr);
    EXPECT_EQ(*FindField(captured, "path")->As<std::string>(), "unchanged");
    FieldMap changed;
    changed.emplace_back("path", FieldValue{std::string("changed")});
    EXPECT_TRUE(ApplyFields([&](FieldVisitor& v) { r.Fields(v); }, changed).errors.empty());
    EXPECT_EQ(r.path, "changed");
    // Applying a plain string replaces only the characters; the text stays on the arena it was
    // built with.
    EXPECT_EQ(r.path.get_allocator().resource(), &arena);
}

TEST(ReadJson, ConcurrentReadersOfANewType) {
    // Local to this test, so no earlier test has read the type, and the threads meet whatever work
    // its first use needs.
    struct Fresh {
        std::string s;
        std::vector<int32_t> v;
        void Fields(FieldVisitor& f) {
            f("s", s);
            f("v", v);
        }
    };
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    // The thread number is captured by value because the loop goes on changing t while the threads
    // run; the shared counter is atomic.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                // Each document carries its own pair of numbers, so values mixed up between
                // threads would show as a wrong list.
                std::string doc = R"({"v":[)" + std::to_string(t) + "," + std::to_string(i) + R"(],"s":"x"})";
                auto r = ReadJson<Fresh>(doc);
                if (r && r->s == "x" && r->v == std::vector<int32_t>{t, i}) ++good;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(good.load(), 8 * 50);
}

TEST(WriteJsonRecord, DeclarationOrderAndForms) {
    Defaults d;
    d.scale = 0.1f;
    // A float is written with the shortest digits that give it back, 0.1 and not 0.10000000149.
    // The absent list is left out entirely instead of being written as null.
    EXPECT_EQ(WriteJson(d, false), R"({"link":-1,"name":"unset","scale":0.1,"tint":{"r":1,"g":0,"b":0,"a":1},"ids":[1,2]})");
    // Now present but empty, the list appears as [] on one line even in the indented form.
    d.maybe.emplace();
    EXPECT_EQ(WriteJson(d, true),
              "{\n"
              "    \"link\": -1,\n"
              "    \"name\": \"unset\",\n"
              "    \"scale\": 0.1,\n"
              "    \"tint\": {\n"
              "        \"r\": 1,\n"
              "        \"g\": 0,\n"
              "        \"b\": 0,\n"
              "        \"a\": 1\n"
              "    },\n"
              "    \"ids\": [\n"
              "        1,\n"
              "        2\n"
              "    ],\n"
              "    \"maybe\": []\n"
              "}");
}

TEST(WriteJsonRecord, WrittenRecordsReadBackToTheSameValues) {
    Sample original = Filled();
    for (bool indented : {false, true}) {
        // Both layouts go through the reader, since the added spaces and line breaks must not
        // change a value.
        auto back = ReadJson<Sample>(WriteJson(original, indented));
        ASSERT_TRUE(back) << back.error();
        ExpectSame(original, *back);
    }
    Sample none;  // an absent optional list stays absent
    auto back = ReadJson<Sample>(WriteJson(none, false));
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->maybe.has_value());
}

}  // namespace
}  // namespace vistel

namespace vistel {
namespace {

// ---- long documents, read in pieces ----

struct Entry {
    std::string name;
    uint32_t size = 0;
    std::string note;
    void Fields(FieldVisitor& v) {
        v("name", name);
        v("size", size);
        v("note", note);
    }
};
struct Listing {
    std::vector<std::shared_ptr<Entry>> items;
    // Declared and written after the list, so it gets its value only if reading goes on correctly
    // behind the last element.
    int32_t after = 0;
    void Fields(FieldVisitor& v) {
        v("items", items);
        v("after", after);
    }
};

// Notes that a careless cut would take for the end of an element: closing braces and
// brackets, commas, quotes and escapes, several bytes a character; long ones too.
std::string Note(int i) {
    // These are JSON source, with escapes already in place, because LongListing puts them between
    // quotes unchanged.
    static const char* const kinds[] = {"plain", "a },{ \\\"name\\\": \\\"x\\\"} inside", "] and ]] and }]", "\\\"\\\\ escaped \\\\",
                                        ("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80"), "\\u00fc\\u20ac"};
    std::string n = kinds[i % 6];
    // Every 97th note grows by 3000 to 7999 characters, so elements differ widely in length; entry
    // 97 gets 3097 of them.
    if (i % 97 == 0) n += std::string(3000 + i % 5000, 'x');
    return n;
}
std::string NoteRead(int i) {
    std::string n = Note(i);
    // Searches again from the start after each hit and ends because each replacement is shorter
    // than what it replaces. Only the escapes used in Note are undone, so a new kind of note with
    // another escape needs its own line here.
    auto replace = [&](std::string_view from, std::string_view to) {
        for (size_t p; (p = n.find(from)) != std::string::npos;) n.replace(p, from.size(), to);
    };
    replace("\\\"", "\"");
    replace("\\\\", "\\");
    replace("\\u00fc", "\xC3\xBC");
    replace("\\u20ac", "\xE2\x82\xAC");
    return n;
}

// Entry i carries i in both its name and its size, so a lost, doubled or moved element shows at
// its index. The tail has to close the root object itself.
std::string LongListing(int count, const std::string& tail = ",\"after\":7}") {
    std::string text = "{\"items\":[";
    for (int i = 0; i < count; ++i)
        text += std::string(i ? "," : "") + "\n {\"name\":\"entry" + std::to_string(i) + "\",\"size\":" + std::to_string(i) +
                ",\"note\":\"" + Note(i) + "\"}";
    return text + "]" + tail;
}

TEST(ReadJsonInPieces, ALongListReadsAsIfItWereReadWhole) {
    const std::string text = LongListing(40000);
    // Guards the test's purpose: below 4 MiB, or 4194304 bytes, the read could succeed without the
    // list having been cut at all.
    ASSERT_GT(text.size(), size_t(4) << 20) << "long enough for several pieces";
    Listing l;
    auto whole = ReadJsonInto(text, l);
    ASSERT_TRUE(whole) << whole.error();
    ASSERT_EQ(l.items.size(), 40000u);
    for (int i = 0; i < 40000; ++i) {
        ASSERT_TRUE(l.items[size_t(i)]) << i;
        EXPECT_EQ(l.items[size_t(i)]->name, "entry" + std::to_string(i));
        EXPECT_EQ(l.items[size_t(i)]->size, uint32_t(i));
        ASSERT_EQ(l.items[size_t(i)]->note, NoteRead(i)) << i;
    }
    EXPECT_EQ(l.after, 7) << "members after the list are read too";
}

TEST(ReadJsonInPieces, FailuresAndRefusalsAreThoseOfTheWholeDocument) {
    struct Case {
        const char* name;
        // Takes its text by value, so each change works on its own copy and the base stays intact
        // for the next case.
        std::function<std::string(std::string)> change;
        std::string error;  // empty: the read succeeds
    } cases[] = {
        {"invalid JSON deep inside",
         [](std::string t) { return t.replace(t.find("\"entry30001\""), 12, "\"entry30001\" x"); }, "not valid JSON"},
        {"an unclosed list", [](std::string t) { return t.substr(0, t.rfind(']')); }, "not valid JSON"},
        {"trailing content", [](std::string t) { return t + " {}"; }, "not valid JSON"},
        {"only the root's end after the list", [](std::string t) { return t.substr(0, t.rfind(']') + 1) + "}"; }, ""},
    };
    // 30005 entries put the damage at entry30001 close to the end, behind a long valid stretch.
    // The changes find the list's end with rfind(']'), which works because the default tail has no
    // bracket.
    const std::string base = LongListing(30005);
    for (auto& c : cases) {
        Listing l;
        auto read = ReadJsonInto(c.change(base), l);
        if (c.error.empty()) {
            EXPECT_TRUE(read) << c.name << ": " << read.error();
            EXPECT_EQ(l.items.size(), 30005u) << c.name;
        } else {
            ASSERT_FALSE(read) << c.name;
            EXPECT_NE(read.error().find(c.error), std::string::npos) << c.name << ": " << read.error();
        }
    }
    // A member of the wrong type: refused once with its place, in the strict mode a failure.
    std::string wrong = base;
    // The 12 characters replaced are exactly "size":25000; putting the number in quotes keeps the
    // JSON valid and makes only the type wrong.
    wrong.replace(wrong.find("\"size\":25000"), 12, "\"size\":\"25000\"");
    auto logs = test::LogCapture::Install(false);
    Listing kept;
    ASSERT_TRUE(ReadJsonInto(wrong, kept));
    EXPECT_EQ(kept.items.at(25000)->size, 0u);
    EXPECT_EQ(kept.items.at(25001)->size, 25001u);
    const auto warnings = logs->Texts(LogType::Warning);
    logs->Uninstall();
    ASSERT_EQ(warnings.size(), 1u);
    // The index counts from the start of the whole list, not from the start of the piece in which
    // the element was read.
    EXPECT_NE(warnings[0].find("items[25000].size"), std::string::npos) << warnings[0];
    Listing strict;
    auto failed = ReadJsonInto(wrong, strict, JsonFieldFaults::FailTheRead);
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find("field 'items[25000].size'"), std::string::npos) << failed.error();
}

}  // namespace
}  // namespace vistel
