// Rectangle layout from anchors, pivot, anchored position and size, and how it
// follows parents, direct position writes, re-parenting and copying.

#include <gtest/gtest.h>

#include "platform/core/fields.h"
#include "ui_fixture.h"

namespace vistel::test {
namespace {

// The first five values are the input. The expected rect is measured from the element's own pivot,
// while local is that pivot measured from the parent's pivot.
struct PlacementCase {
    const char* name;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Rect rect;
    Vec2 local;
};
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

class Placement : public UiTest, public ::testing::WithParamInterface<PlacementCase> {};

// The parent is 400 × 200 with its pivot in the middle: its rectangle is (−200, −100, 400, 200).
TEST_P(Placement, InsideA400By200Parent) {
    const PlacementCase& c = GetParam();
    // With no parent and with both anchors at one point, the size is the sizeDelta itself, here
    // 400 × 200.
    RectTransform* parent = MakeRect("P", nullptr, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 200});
    RectTransform* rt =
        MakeRect("C", parent->gameObject(), c.anchorMin, c.anchorMax, c.pivot, c.anchoredPosition, c.sizeDelta);
    // The size is the parent's size times the anchor span plus sizeDelta, and the rectangle's
    // corner is minus pivot times size. StretchBothWithMargins gives 400 − 20 = 380 by 200 − 10 =
    // 190, with the corner at (−190, −95).
    EXPECT_EQ(rt->rect(), c.rect) << rt->rect().ToString();
    // The pivot lands at the anchor point plus anchoredPosition; between stretched anchors that
    // point is chosen by the pivot. StretchAlongTheTopEdge has pivot (0.5, 1), so it starts from
    // (0, 100) and moves down 5 to (0, 95).
    EXPECT_EQ(Vec2(rt->localPosition()), c.local);
    EXPECT_EQ(rt->anchoredPosition(), c.anchoredPosition) << "kept as set";
}

INSTANTIATE_TEST_SUITE_P(
    Rect, Placement,
    ::testing::Values(
        PlacementCase{
            "PointAtCentre", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, 20}, {100, 50}, {-50, -25, 100, 50}, {10, 20}},
        PlacementCase{
            "PointAtLowerLeftWithCornerPivot", {0, 0}, {0, 0}, {0, 0}, {5, 6}, {30, 40}, {0, 0, 30, 40}, {-195, -94}},
        PlacementCase{"PointAtUpperRight", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 20}, {-50, -20, 50, 20}, {190, 90}},
        PlacementCase{
            "StretchBothWithMargins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -10}, {-190, -95, 380, 190}, {0, 0}},
        PlacementCase{
            "StretchAlongTheTopEdge", {0, 1}, {1, 1}, {.5f, 1}, {0, -5}, {0, 30}, {-200, -30, 400, 30}, {0, 95}},
        PlacementCase{"StretchAlongTheBottomPivotLeft",
                      {0, 0},
                      {1, 0},
                      {0, 0},
                      {0, 0},
                      {-40, 20},
                      {0, 0, 360, 20},
                      {-200, -100}}),
    [](const auto& info) { return std::string(info.param.name); });

class RectFollow : public UiTest {
protected:
    // This initialiser runs after the UiTest constructor, so the statics are already reset and the
    // UI systems installed when the parent is made.
    RectTransform* parent = MakeRect("P", nullptr, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {400, 200});
};

TEST_F(RectFollow, NestedStretchAndCornerAnchors) {
    RectTransform* mid = MakeRect("M", parent->gameObject(), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -10});
    RectTransform* leaf = MakeRect("L", mid->gameObject(), {1, 0}, {1, 0}, {1, 0}, {0, 0}, {10, 10});
    // The middle rectangle is 380 × 190 around the origin, so its lower-right corner, where the
    // leaf is anchored, is (190, −95).
    EXPECT_EQ(Vec2(leaf->localPosition()), Vec2(190, -95));
    EXPECT_EQ(leaf->position(), Vec3(190, -95, 0));
    auto w = leaf->WorldCorners();
    // Corner 0 is the lower-left one and corner 2 the upper-right one. The leaf's pivot is its
    // lower-right corner, so it extends 10 to the left and 10 up.
    EXPECT_EQ(w[0], Vec3(180, -95, 0));
    EXPECT_EQ(w[2], Vec3(190, -85, 0));
}

TEST_F(RectFollow, ChildrenKeepTheirAnchoredPlacementWhenTheParentResizes) {
    RectTransform* corner = MakeRect("C", parent->gameObject(), {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 20});
    RectTransform* stretch = MakeRect("S", parent->gameObject(), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20});
    RectTransform* grand = MakeRect("G", stretch->gameObject(), {0, 1}, {0, 1}, {0, 1}, {0, 0}, {5, 5});
    parent->SetSizeDelta({600, 400});
    // The parent's upper-right corner moves from (200, 100) to (300, 200), and the offset of −10
    // on both axes is kept.
    EXPECT_EQ(Vec2(corner->localPosition()), Vec2(290, 190));
    EXPECT_EQ(stretch->rect().size(), Vec2(580, 380));
    // The stretched rectangle is now 580 × 380 around the origin, and its upper-left corner is
    // where the grandchild sits.
    EXPECT_EQ(Vec2(grand->localPosition()), Vec2(-290, 190)) << "two levels down follow at once";
}

TEST_F(RectFollow, SwitchedOffElementsCatchUpWhenSwitchedOn) {
    // A switched-off branch is left alone while its parent resizes, and placed at once
    // when it (or an element above it) is switched on again, before its components run.
    RectTransform* off = MakeRect("Off", parent->gameObject(), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {50, 20});
    RectTransform* below = MakeRect("Below", off->gameObject(), {0, 0}, {0, 0}, {0, 0}, {0, 0}, {5, 5});
    RectTransform* holder = MakeRect("Holder", parent->gameObject(), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    RectTransform* inner = MakeRect("Inner", holder->gameObject(), {1, 0}, {1, 0}, {1, 0}, {0, 0}, {10, 10});
    off->gameObject()->SetActive(false);
    holder->gameObject()->SetActive(false);
    // Both branches are off at this point, so neither has seen the new size until it is switched
    // on below.
    parent->SetSizeDelta({600, 400});
    off->gameObject()->SetActive(true);
    EXPECT_EQ(Vec2(off->localPosition()), Vec2(300, 200));
    EXPECT_EQ(Vec2(below->localPosition()), Vec2(-50, -20));
    holder->gameObject()->SetActive(true);
    // The inner element was never switched off itself. It must still move from the old corner
    // (200, −100), because its place depends on the holder's stretched size.
    EXPECT_EQ(Vec2(inner->localPosition()), Vec2(300, -200)) << "a child placed by its parent's switch";
    EXPECT_EQ(inner->WorldCorners()[0], Vec3(290, -200, 0));
}

TEST_F(RectFollow, WritingThePositionMovesTheAnchoredPosition) {
    RectTransform* rt = MakeRect("C", parent->gameObject(), {0, 0}, {0, 0}, {0, 0}, {5, 6}, {30, 40});
    rt->SetLocalPosition({-100, 0, 7});
    // The anchor is the parent's lower-left corner (−200, −100), so x = −100 is 100 to the right
    // of it and y = 0 is 100 above. The z value has no part in the anchoring and is kept as
    // written.
    EXPECT_EQ(rt->anchoredPosition(), Vec2(100, 100));
    EXPECT_EQ(rt->localPosition().z, 7);
    rt->SetPosition({0, 0, 0});
    EXPECT_EQ(rt->anchoredPosition(), Vec2(200, 100));
    rt->SetOffsetMin({0, 0});
    // The upper-right corner was at (200 + 30, 100 + 40) from the parent's lower-left corner. With
    // the lower-left corner pulled to (0, 0), those numbers become the size.
    EXPECT_EQ(rt->rect().size(), Vec2(230, 140)) << "moving the lower-left corner keeps the upper-right one";
    EXPECT_EQ(rt->offsetMax(), Vec2(230, 140));
}

TEST_F(RectFollow, ReparentingKeepsAnchorsOrWorldPlacementAsAsked) {
    RectTransform* other = MakeRect("O", nullptr, {.5f, .5f}, {.5f, .5f}, {0, 0}, {1000, 0}, {100, 100});
    RectTransform* a = MakeRect("A", parent->gameObject(), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10});
    RectTransform* b = MakeRect("B", parent->gameObject(), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {10, 10});
    // The second argument asks whether to keep the world placement. With false the anchor values
    // stay and the position is worked out again from the new parent.
    a->SetParent(other, false);
    EXPECT_EQ(a->anchoredPosition(), Vec2(0, 0));
    EXPECT_EQ(a->position(), Vec3(1100, 100, 0)) << "at the new parent's upper-right corner";
    b->SetParent(other, true);
    EXPECT_EQ(b->position(), Vec3(200, 100, 0)) << "where it was";
    // World (200, 100) is (−800, 100) from the new parent, whose upper-right corner lies at (100,
    // 100), so the offset from the anchor is (−900, 0).
    EXPECT_EQ(b->anchoredPosition(), Vec2(-900, 0));
}

TEST_F(RectFollow, EdgeInsetsAndSizesWithCurrentAnchors) {
    RectTransform* rt = MakeRect("C", parent->gameObject(), {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, 10});
    rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 15, 40);
    // The call moves both anchors of the vertical axis to the named edge. The centred pivot then
    // lies the inset plus half the size below it.
    EXPECT_EQ(rt->anchorMin().y, 1);
    EXPECT_EQ(rt->anchorMax().y, 1);
    EXPECT_EQ(rt->localPosition().y, 100 - 15 - 20);
    rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 5, 60);
    EXPECT_EQ(rt->localPosition().x, -200 + 5 + 30);
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeWithCurrentAnchors(Axis::Horizontal, 100);
    EXPECT_EQ(rt->rect().width, 100);
    // Across stretched anchors the size is 400 + sizeDelta, so a width of 100 needs −300.
    EXPECT_EQ(rt->sizeDelta().x, -300);
}

TEST_F(RectFollow, AddingARectTransformKeepsThePlacementItHad) {
    Object* o = Object::Create("Plain", parent->gameObject());
    o->transform().SetLocalPosition({12, 34, 0});
    auto* rt = o->AddComponent<RectTransform>();
    EXPECT_EQ(rt->localPosition(), Vec3(12, 34, 0));
    EXPECT_EQ(rt->anchoredPosition(), Vec2(12, 34)) << "anchors in the middle of a centred parent";
    parent->SetPivot({0, 0});
    EXPECT_EQ(rt->anchoredPosition(), Vec2(12, 34));
    // Moving the parent's pivot to its corner makes its rectangle (0, 0, 400, 200). The middle is
    // then (200, 100), and adding (12, 34) gives (212, 134).
    EXPECT_EQ(Vec2(rt->localPosition()), Vec2(212, 134)) << "the parent's middle moved with its pivot";
}

TEST_F(RectFollow, CopiesAreLaidOutUnderTheirNewParent) {
    RectTransform* big = MakeRect("Big", nullptr, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {1000, 500});
    RectTransform* tmpl = MakeRect("T", parent->gameObject(), {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20});
    RectTransform* tip = MakeRect("Tip", tmpl->gameObject(), {1, 1}, {1, 1}, {1, 1}, {0, 0}, {8, 8});
    Object* copy = Instantiate(tmpl->gameObject(), big);
    auto* crt = dynamic_cast<RectTransform*>(&copy->transform());
    ASSERT_NE(crt, nullptr);
    // The copy keeps its margins but stretches over the 1000 × 500 parent. Its tip, anchored to
    // the upper-right corner, therefore lands at (490, 240) rather than the template's (190, 90).
    EXPECT_EQ(crt->rect().size(), Vec2(980, 480));
    auto* ctip = dynamic_cast<RectTransform*>(crt->GetChild(0));
    ASSERT_NE(ctip, nullptr);
    EXPECT_EQ(ctip->position(), Vec3(490, 240, 0));
    EXPECT_EQ(tip->position(), Vec3(190, 90, 0)) << "the original is untouched";
}

TEST_F(RectFollow, ReadingFieldsChangesNothingAndWritingThemApplies) {
    RectTransform* rt = MakeRect("C", parent->gameObject(), {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {50, 20});
    // The same Fields function serves for reading and for writing, so a capture passes through
    // code that could also store values; the next line checks that the placement survived it.
    FieldMap values = CaptureFields([&](FieldVisitor& v) { rt->Fields(v); });
    EXPECT_EQ(Vec2(rt->localPosition()), Vec2(190, 90));
    // It starts with other anchors, pivot and size under the same parent, so the rectangles can
    // match only if the applied values also led to a new layout.
    RectTransform* fresh = MakeRect("F", parent->gameObject(), {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {1, 1});
    auto report = ApplyFields([&](FieldVisitor& v) { fresh->Fields(v); }, values);
    EXPECT_TRUE(report.errors.empty());
    EXPECT_EQ(fresh->rect(), rt->rect());
    EXPECT_EQ(fresh->localPosition(), rt->localPosition());
}

}  // namespace
}  // namespace vistel::test
