// JSON text <-> FieldValue: kinds, member order, invalid input, and the written forms
// of engine values, which must apply back through ApplyFields to the same fields.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/object.h"
#include "platform/json/json_value.h"
#include "sample_record.h"

namespace vistel {
using test::Filled;
using test::ExpectSame;
using test::Sample;
namespace {

// Parses JSON text into FieldValue trees and writes such trees back, without a record type guiding
// either step. The parsing tests fix which kind each value gets and which inputs are refused. The
// writing tests take fields captured from a record through text and back into a second record,
// which must end up equal. References are the exception: their target can be written only by a
// hook the caller supplies.
TEST(ParseJsonValue, ScalarKinds) {
    auto parse = [](const char* text) {
        auto r = ParseJsonValue(text);
        // EXPECT and not ASSERT, because ASSERT may be used only in functions returning void and
        // this one returns the value.
        EXPECT_TRUE(r) << text << ": " << r.error();
        return r ? r.value() : FieldValue{};
    };
    EXPECT_EQ(*parse("42").As<int64_t>(), 42);
    EXPECT_EQ(*parse("-9223372036854775808").As<int64_t>(), std::numeric_limits<int64_t>::min());
    // Past int64_t a whole number can only be a double.
    EXPECT_EQ(*parse("18446744073709551615").As<double>(), 18446744073709551615.0);
    EXPECT_EQ(*parse("1.0").As<double>(), 1.0);
    EXPECT_EQ(*parse("-2.5e-3").As<double>(), -2.5e-3);
    EXPECT_EQ(*parse("true").As<bool>(), true);
    EXPECT_TRUE(parse("null").Is<std::monostate>());
    EXPECT_EQ(*parse(R"("a\"\\\/\n\u00fc\ud83d\ude00")").As<std::string>(), "a\"\\/\n\xC3\xBC\xF0\x9F\x98\x80");
    EXPECT_EQ(*parse("  \"\"  ").As<std::string>(), "");
}

TEST(ParseJsonValue, ObjectsKeepMemberOrderAndTheLastOfARepeatedName) {
    auto r = ParseJsonValue(R"({"z":1,"a":[true,{"k":null}],"m":"x","a":2})");
    ASSERT_TRUE(r) << r.error();
    auto map = r->As<FieldMap>();
    ASSERT_TRUE(map);
    // Four members leave three entries: the second "a" takes over the place of the first and
    // replaces its array with 2.
    ASSERT_EQ(map->size(), 3u);
    EXPECT_EQ((*map)[0].first, "z");
    EXPECT_EQ((*map)[1].first, "a");
    EXPECT_EQ(*(*map)[1].second.As<int64_t>(), 2);
    EXPECT_EQ((*map)[2].first, "m");

    // The same rule for objects large enough to be indexed.
    std::string big = "{";
    // Adds k0 to k39, then k7 again with 700: still 40 entries, with the new value at index 7 and
    // not at the end.
    for (int i = 0; i < 40; ++i) big += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    big += "\"k7\":700}";
    auto b = ParseJsonValue(big);
    ASSERT_TRUE(b) << b.error();
    auto bm = b->As<FieldMap>();
    ASSERT_EQ(bm->size(), 40u);
    EXPECT_EQ((*bm)[7].first, "k7");
    EXPECT_EQ(*(*bm)[7].second.As<int64_t>(), 700);
    EXPECT_EQ((*bm)[39].first, "k39");
}

TEST(ParseJsonValue, RejectsWhatIsNotExactlyOneJsonValue) {
    const char* cases[] = {
        "", "   ", "{", "[1,]", "{\"a\":1,}", "tru", "\"abc", "{\"a\":1} x", "1 2", "{'a':1}", "[01]",
        "NaN", "\"\\x\"", "{\"a\"}", "\"a\x01\"",
    };
    for (const char* c : cases) {
        auto r = ParseJsonValue(c);
        EXPECT_FALSE(r) << c;
        if (!r) {
            EXPECT_EQ(r.error().rfind("not valid JSON: ", 0), 0u) << r.error();
        }
    }
    EXPECT_FALSE(ParseJsonValue("\"\xff\""));                        // not UTF-8
    EXPECT_FALSE(ParseJsonValue(std::string(5000, '[') + std::string(5000, ']')));  // too deep
    // Correct in form but beyond the largest double, about 1.8e308; it is refused instead of
    // becoming infinity.
    EXPECT_FALSE(ParseJsonValue("1e999"));
    // A byte-order mark is skipped before the value, and only there.
    auto marked = ParseJsonValue("\xEF\xBB\xBF{\"a\":1}");
    ASSERT_TRUE(marked) << marked.error();
    EXPECT_EQ(*marked->As<FieldMap>()->front().second.As<int64_t>(), 1);
    // Once the mark is skipped nothing is left, which is no value at all.
    EXPECT_FALSE(ParseJsonValue("\xEF\xBB\xBF"));
    EXPECT_FALSE(ParseJsonValue("1 \xEF\xBB\xBF"));
}

TEST(WriteJson, CapturedFieldsWrittenAndReadBackApplyToTheSameValues) {
    Sample original = Filled();
    FieldMap captured = CaptureFields([&](FieldVisitor& v) { original.Fields(v); });
    for (bool indented : {false, true}) {
        std::string text = WriteJson(FieldValue{captured}, indented);
        auto parsed = ParseJsonValue(text);
        ASSERT_TRUE(parsed) << parsed.error() << "\n" << text;
        Sample copy;
        auto report = ApplyFields([&](FieldVisitor& v) { copy.Fields(v); }, *parsed->As<FieldMap>());
        EXPECT_TRUE(report.errors.empty()) << report.errors.front();
        EXPECT_TRUE(report.unknownFields.empty());
        ExpectSame(original, copy);
    }
}

TEST(WriteJson, FormsOfEngineValues) {
    FieldMap m;
    // Widened to double, 0.1f is 0.10000000149011612, yet it is written as 0.1, so a captured
    // float field keeps its short form.
    m.emplace_back("f", FieldValue{double(0.1f)});
    m.emplace_back("d", FieldValue{2.0});
    m.emplace_back("i", FieldValue{int64_t(2)});
    m.emplace_back("nan", FieldValue{std::numeric_limits<double>::quiet_NaN()});
    // The constructor takes w first but the text has it last, so this rotation is written as
    // [0,0,0,1].
    m.emplace_back("q", FieldValue{Quat(1, 0, 0, 0)});
    // Colours in a FieldValue are written as arrays, unlike those of a record written directly,
    // which name their channels.
    m.emplace_back("c", FieldValue{Color::Red()});
    m.emplace_back("k", FieldValue{Curve({{0, 0, 0, 1}, {1, 1, 1, 0}})});
    m.emplace_back("none", FieldValue{FieldValue::RefTarget{}});
    EXPECT_EQ(WriteJson(FieldValue{m}, false),
              R"({"f":0.1,"d":2.0,"i":2,"nan":null,"q":[0,0,0,1],"c":[1,0,0,1],)"
              R"("k":[[0,0,0,1],[1,1,1,0]],"none":null})");
    // A whole-valued double reads back as a double, a whole number as an integer.
    auto back = ParseJsonValue(WriteJson(FieldValue{m}, false));
    ASSERT_TRUE(back);
    EXPECT_TRUE(FindField(*back->As<FieldMap>(), "d")->Is<double>());
    EXPECT_TRUE(FindField(*back->As<FieldMap>(), "i")->Is<int64_t>());
}

TEST(WriteJson, ReferencesNeedAHookToBeNamed) {
    Trackable target;
    FieldMap m;
    m.emplace_back("r", FieldValue{FieldValue::RefTarget{&target}});
    EXPECT_EQ(WriteJson(FieldValue{m}, false), R"({"r":{"$ref":null}})");

    // Returning false leaves the value to the usual form; true says the hook has written it
    // completely. It is not asked about references alone, so it checks the kind before looking at
    // the target.
    JsonValueHook hook = [&](const FieldValue& v, JsonWriter& out) {
        auto r = v.As<FieldValue::RefTarget>();
        if (!r || r->target != &target) return false;
        out.BeginObject().Key("ref").Int(17).EndObject();
        return true;
    };
    EXPECT_EQ(WriteJson(FieldValue{m}, false, hook), R"({"r":{"ref":17}})");

    // The unnamed form never applies silently to a reference field.
    struct Holder {
        Ref<Object> r;
        void Fields(FieldVisitor& v) { v("r", r); }
    } holder;
    auto parsed = ParseJsonValue(WriteJson(FieldValue{m}, false));
    ASSERT_TRUE(parsed);
    auto report = ApplyFields([&](FieldVisitor& v) { holder.Fields(v); }, *parsed->As<FieldMap>());
    // {"$ref":null} is reported as an error where a plain null would look like a cleared
    // reference, so the lost target does not go unnoticed.
    EXPECT_EQ(report.errors.size(), 1u);
}

}  // namespace
}  // namespace vistel
