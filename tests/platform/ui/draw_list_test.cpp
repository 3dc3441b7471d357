// What a renderer reads: the draw list's order, colours, corners and clipping.

#include <gtest/gtest.h>

#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_mask_2d.h"
#include "platform/ui/scroll_rect.h"
#include "ui_fixture.h"

namespace vistel::test {
namespace {

// Builds small canvas hierarchies and reads back the draw list a renderer would consume, along
// with the raycast that has to agree with it. The list runs from back to front, so its last item
// under a point is the one a pointer meets first. The later tests follow scale, group alpha and
// clipping into the item fields, where positions are already in screen pixels.
std::vector<std::string> Names(const std::vector<UiDrawItem>& items) {
    std::vector<std::string> out;
    for (auto& i : items) out.push_back(i.graphic->name());
    return out;
}

TEST_F(UiTest, DrawOrderFollowsLayersThenHierarchy) {
    // Created before Base yet drawn after it, so the sorting order decides here and not the order
    // of creation.
    Canvas* top = MakeCanvas("Top", 10);
    Canvas* base = MakeCanvas("Base", 0);
    auto img = [](const std::string& n, Object* p) {
        RectTransform* rt = MakeBox(n, p, 0, 0, 10, 10);
        rt->gameObject()->AddComponent<Image>();
        return rt->gameObject();
    };
    img("T1", top->gameObject());
    Object* b1 = img("B1", base->gameObject());
    img("B1a", b1);
    Object* popup = img("Popup", b1);
    auto* nested = popup->AddComponent<Canvas>();
    // With its own order of 20, Popup leaves its place inside B1 and is drawn after T1, taking
    // PopupChild along.
    nested->overrideSorting = true;
    nested->sortingOrder = 20;
    img("PopupChild", popup);
    img("B2", base->gameObject());
    Object* hidden = img("Hidden", base->gameObject());
    // The disabled canvas hides its own object's image and the images below it.
    hidden->AddComponent<Canvas>()->SetEnabled(false);
    img("UnderHidden", hidden);
    Object* world = MakeCanvas("World", 99)->gameObject();
    // A world-space canvas is drawn behind the screen ones, even with an order of 99.
    world->GetComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    img("W", world);

    EXPECT_EQ(Names(UiSystem::DrawList()),
              (std::vector<std::string>{"W", "B1", "B1a", "B2", "T1", "Popup", "PopupChild"}));
    EXPECT_EQ(EventSystem::RaycastTop({5, 5})->name(), "PopupChild");
}

TEST_F(UiTest, DrawItemsCarryScreenCornersColourAndClipping) {
    Canvas* canvas = MakeCanvas();
    canvas->gameObject()->AddComponent<CanvasScaler>()->scaleFactor = 2;
    Canvas::ForceUpdateCanvases();
    RectTransform* panel = MakeBox("Panel", canvas->gameObject(), 10, 20, 50, 40);
    panel->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    panel->gameObject()->AddComponent<RectMask2D>();
    // The origin adds up in canvas units before scaling: (10 + 25, 20 + 0) × 2 = (70, 40), and the
    // size becomes 200 × 20.
    RectTransform* pic = MakeBox("Pic", panel->gameObject(), 25, 0, 100, 10);
    auto* raw = pic->gameObject()->AddComponent<RawImage>();
    raw->color = {1, 0, 0, 0.8f};
    auto items = UiSystem::DrawList();
    // The panel has a group and a mask but no graphic, so it adds no item of its own.
    ASSERT_EQ(items.size(), 1u);
    const UiDrawItem& it = items[0];
    EXPECT_EQ(it.graphic, raw);
    EXPECT_TRUE(it.screenSpace);
    EXPECT_EQ(it.screenCorners[0], Vec2(70, 40));
    EXPECT_EQ(it.screenCorners[2], Vec2(270, 60));
    EXPECT_EQ(it.screenRect, (Rect{70, 40, 200, 20}));
    EXPECT_FLOAT_EQ(it.color.a, 0.4f);
    // Clipping is reported beside the rectangle and does not shrink it: the picture reaches x =
    // 270, while the mask ends at 20 + 100 = 120. Whoever draws the item has to apply the clip.
    EXPECT_TRUE(it.clipped);
    EXPECT_EQ(it.clipRect, (Rect{20, 40, 100, 80}));
}

TEST_F(UiTest, ScrollViewsClipTheirViewport) {
    Canvas* canvas = MakeCanvas();
    RectTransform* view = MakeBox("View", canvas->gameObject(), 0, 0, 100, 100);
    RectTransform* viewport = MakeBox("Viewport", view->gameObject(), 10, 10, 80, 80);
    RectTransform* content = MakeBox("Content", viewport->gameObject(), 0, 0, 80, 500);
    content->gameObject()->AddComponent<Image>();
    auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
    scroll->content = content;
    // The clip comes from the viewport, which is 10 units in from the view on each side.
    scroll->viewport = viewport;
    auto items = UiSystem::DrawList();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(items[0].clipped);
    EXPECT_EQ(items[0].clipRect, (Rect{10, 10, 80, 80}));
    // The content itself covers y 10 to 510, so the point is inside it and is refused because of
    // the clip, which ends at y = 90.
    EXPECT_EQ(EventSystem::RaycastTop({50, 200}), nullptr) << "content outside the viewport cannot be hit";
    EXPECT_EQ(EventSystem::RaycastTop({50, 50}), content->gameObject());
}

}  // namespace
}  // namespace vistel::test
