/*
 * Supplies a record, a function that fills it and a function that compares two of them, so that a
 * test can send the filled record through some conversion and check what comes back. Fields hands
 * the members to a visitor under fixed names, Filled moves them away from their defaults so that a
 * lost member shows, and ExpectSame reports differences member by member. A member added to the
 * record needs a line in all three, or a loss of it goes unnoticed.
 */
#pragma once
// A record with every kind of value a declaration may hold, filled with values that
// are easy to get wrong (negative, past int32, fractions, escapes, non-ASCII).

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/fields.h"

namespace vistel::test {

// A record with every kind of value a component may declare.
struct Sample {
    bool flag = false;
    int32_t count = 0;
    uint32_t stamp = 0;
    int64_t big = 0;
    float ratio = 0;
    double precise = 0;
    std::string text;
    Vec2 v2{0};
    Vec3 v3{0};
    Vec4 v4{0};
    Quat q = kIdentity;
    Color color = Color::White();
    Curve curve;
    std::vector<std::string> names;
    struct Inner {
        float x = 0;
        std::vector<int32_t> ids;
        void Fields(FieldVisitor& v) {
            v("x", x);
            v("ids", ids);
        }
    } inner;
    // Has three states to keep apart: absent, present but empty, and present with elements.
    std::optional<std::vector<Inner>> maybe;

    void Fields(FieldVisitor& v) {
        v("flag", flag);
        v("count", count);
        v("stamp", stamp);
        v("big", big);
        v("ratio", ratio);
        v("precise", precise);
        v("text", text);
        v("v2", v2);
        v("v3", v3);
        v("v4", v4);
        v("q", q);
        v("color", color);
        v("curve", curve);
        v("names", names);
        v("inner", inner);
        v("maybe", maybe);
    }
};

inline Sample Filled() {
    Sample s;
    s.flag = true;
    s.count = -7;
    // Fits uint32_t (up to 4294967295) but not int32_t (up to 2147483647), so a detour through a
    // signed 32-bit value shows.
    s.stamp = 4000000000u;
    s.big = -(int64_t(1) << 60);
    s.ratio = 0.1f;
    s.precise = 0.1;
    s.text = "Grüße \"quoted\"\n";
    s.v2 = {1.5f, -2};
    s.v3 = {0.3f, 1e-7f, 3e7f};
    s.v4 = {1, 2, 3, 4};
    // The squares of the four parts add up to 0.95, so without normalising this would not be a
    // unit quaternion.
    s.q = glm::normalize(Quat(0.9f, 0.1f, 0.3f, -0.2f));
    s.color = {0.25f, 0.5f, 0.75f, 0.125f};
    s.curve = Curve({{0, 0, 0, 1.5f}, {0.5f, 2, -1, 1}, {1, 1, 0.25f, 0}});
    s.names = {"a", "", "c"};
    s.inner.x = 2;
    s.inner.ids = {3, 1, 2};
    // Makes the optional present with an empty vector; the element pushed next keeps x at its
    // default 0.
    s.maybe.emplace();
    s.maybe->push_back({});
    s.maybe->back().ids = {9};
    return s;
}

inline void ExpectSame(const Sample& a, const Sample& b) {
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.count, b.count);
    EXPECT_EQ(a.stamp, b.stamp);
    EXPECT_EQ(a.big, b.big);
    EXPECT_EQ(a.ratio, b.ratio);
    EXPECT_EQ(a.precise, b.precise);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.v2, b.v2);
    EXPECT_EQ(a.v3, b.v3);
    EXPECT_EQ(a.v4, b.v4);
    // The quaternion is compared within 1e-6, unlike the other floating-point members, which must
    // match exactly.
    EXPECT_NEAR(a.q.x, b.q.x, 1e-6f);
    EXPECT_NEAR(a.q.y, b.q.y, 1e-6f);
    EXPECT_NEAR(a.q.z, b.q.z, 1e-6f);
    EXPECT_NEAR(a.q.w, b.q.w, 1e-6f);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.curve, b.curve);
    EXPECT_EQ(a.names, b.names);
    EXPECT_EQ(a.inner.x, b.inner.x);
    EXPECT_EQ(a.inner.ids, b.inner.ids);
    // A fatal check, because the code below dereferences both optionals. It leaves this function
    // only; the calling test runs on.
    ASSERT_EQ(a.maybe.has_value(), b.maybe.has_value());
    if (a.maybe) {
        ASSERT_EQ(a.maybe->size(), b.maybe->size());
        EXPECT_EQ(a.maybe->front().ids, b.maybe->front().ids);
    }
}

}  // namespace vistel::test
