// Pointer event routing: which element a finger reaches, and which events it gets.

#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask_2d.h"
#include "platform/ui/ui_pointer.h"
#include "ui_fixture.h"

namespace vistel::test {
namespace {

using Strings = std::vector<std::string>;

// Drives simulated fingers and a mouse over overlapping boxes and compares the exact sequence of
// events that arrive. Recorders append "name:event" strings to one shared list, which Take reads
// and empties, so an expectation covers what happened since the previous Take. Buttons made here
// carry no recorder and count clicks instead. An input call and the Step after it form one frame
// of a gesture.
class Routing : public UiTest {
protected:
    // The list of calls outlives a single test, so leftovers from an earlier one are dropped
    // first.
    Routing() { PointerRecorder::Calls().clear(); }
    Strings Take() {
        Strings s = PointerRecorder::Calls();
        PointerRecorder::Calls().clear();
        return s;
    }
    // A box with an image (the raycast target) and a recorder.
    Object* Target(const std::string& name, Object* parent, float x, float y, float w, float h) {
        RectTransform* rt = MakeBox(name, parent, x, y, w, h);
        rt->gameObject()->AddComponent<Image>();
        rt->gameObject()->AddComponent<PointerRecorder>();
        return rt->gameObject();
    }
    Button* MakeButton(const std::string& name, Object* parent, float x, float y, int* clicks) {
        RectTransform* rt = MakeBox(name, parent, x, y, 100, 50);
        rt->gameObject()->AddComponent<Image>();
        auto* b = rt->gameObject()->AddComponent<Button>();
        // The handler keeps the pointer, so the caller's counter must live as long as the button
        // can be clicked.
        b->onClick.Add([clicks] { ++*clicks; });
        return b;
    }
    // Created ahead of the canvases a test adds, which makes it the earlier one when sorting
    // orders are equal.
    Canvas* canvas = MakeCanvas();
};

TEST_F(Routing, TapGoesDownUpAndClicksOnTheTopmostTarget) {
    Target("Under", canvas->gameObject(), 0, 0, 200, 200);
    Target("Over", canvas->gameObject(), 50, 50, 100, 100);
    TapAt({100, 100});
    EXPECT_EQ(Take(), (Strings{"Over:Down", "Over:Up", "Over:Click"})) << "the later sibling is on top";
    TapAt({20, 20});
    EXPECT_EQ(Take(), (Strings{"Under:Down", "Under:Up", "Under:Click"}));
    TapAt({300, 300});
    EXPECT_TRUE(Take().empty()) << "nothing there";
}

TEST_F(Routing, HigherSortingOrderWinsOverHierarchyOrder) {
    Canvas* front = MakeCanvas("Front", 5);
    Canvas* back = MakeCanvas("Back", 0);
    Target("InFront", front->gameObject(), 0, 0, 100, 100);
    Target("Behind", back->gameObject(), 0, 0, 100, 100);
    Target("First", canvas->gameObject(), 0, 0, 100, 100);
    TapAt({50, 50});
    EXPECT_EQ(Take(), (Strings{"InFront:Down", "InFront:Up", "InFront:Click"}));
    // Taking the winner out step by step reveals the next in line: first Front by its order of 5,
    // then Back, then the fixture's canvas.
    front->SetEnabled(false);
    TapAt({50, 50});
    EXPECT_EQ(Take(), (Strings{"Behind:Down", "Behind:Up", "Behind:Click"})) << "equal orders: the later canvas";
    back->receivesPointerEvents = false;
    TapAt({50, 50});
    EXPECT_EQ(Take(), (Strings{"First:Down", "First:Up", "First:Click"})) << "drawn, but passing pointers on";
}

TEST_F(Routing, WhatIsSkippedLetsThePointerReachWhatIsBelow) {
    Target("Below", canvas->gameObject(), 0, 0, 100, 100);
    RectTransform* glass = MakeBox("Glass", canvas->gameObject(), 0, 0, 100, 100);
    auto* glassImage = glass->gameObject()->AddComponent<Image>();
    glassImage->raycastTarget = false;
    RectTransform* grouped = MakeBox("Grouped", canvas->gameObject(), 0, 0, 100, 100);
    grouped->gameObject()->AddComponent<Image>();
    auto* group = grouped->gameObject()->AddComponent<CanvasGroup>();
    group->blocksRaycasts = false;
    Object* hidden = Target("Hidden", canvas->gameObject(), 0, 0, 100, 100);
    hidden->SetActive(false);
    Object* disabled = Target("Disabled", canvas->gameObject(), 0, 0, 100, 100);
    // The recorder on this object stays enabled. Without an enabled graphic there is nothing to
    // hit, so it hears nothing.
    disabled->GetComponent<Image>()->SetEnabled(false);
    TapAt({50, 50});
    EXPECT_EQ(Take(), (Strings{"Below:Down", "Below:Up", "Below:Click"}));
    // Neither Grouped nor its parents have a handler, so the tap ends there and does not fall
    // through to Below.
    group->blocksRaycasts = true;
    TapAt({50, 50});
    EXPECT_TRUE(Take().empty()) << "a blocking image without handlers swallows the tap";
}

TEST_F(Routing, HandlersAreFoundOnTheTargetsParents) {
    Object* parent = MakeBox("Parent", canvas->gameObject(), 0, 0, 200, 200)->gameObject();
    parent->AddComponent<PointerRecorder>();
    // The parent has no graphic and could not be hit by itself. The icon is hit, and the search
    // for a handler then climbs from it to the parent.
    RectTransform* icon = MakeBox("Icon", parent, 10, 10, 20, 20);
    icon->gameObject()->AddComponent<Image>();
    TapAt({15, 15});
    EXPECT_EQ(Take(), (Strings{"Parent:Down", "Parent:Up", "Parent:Click"}));
}

TEST_F(Routing, ClickOnlyWhenReleasedOverThePressedTarget) {
    Target("A", canvas->gameObject(), 0, 0, 100, 100);
    Target("B", canvas->gameObject(), 200, 0, 100, 100);
    Input::FingerDown(1, {50, 50});
    Step();
    Input::FingerMove(1, {250, 50});
    Step();
    // B lies under the finger at release but gets no event, because press and drag both belong to
    // A. Up arrives before EndDrag.
    Input::FingerUp(1, {250, 50});
    Step();
    EXPECT_EQ(Take(), (Strings{"A:Down", "A:BeginDrag", "A:Drag", "A:Up", "A:EndDrag"}))
        << "the press stays with A, which also drags; no click anywhere";

    Input::FingerDown(2, {50, 50});
    Step();
    Input::FingerMove(2, {55, 50});
    Step();
    Input::FingerMove(2, {50, 50});
    Step();
    Input::FingerUp(2, {50, 50});
    Step();
    EXPECT_EQ(Take(), (Strings{"A:Down", "A:Up", "A:Click"})) << "moving within the threshold and back still clicks";
}

TEST_F(Routing, CanceledTouchNeverClicks) {
    Target("A", canvas->gameObject(), 0, 0, 100, 100);
    Input::FingerDown(1, {50, 50});
    Step();
    // A cancel still sends Up, so a pressed element can let go, but no Click follows.
    Input::FingerCancel(1);
    Step();
    EXPECT_EQ(Take(), (Strings{"A:Down", "A:Up"}));
}

// One horizontal move of moveX pixels against a given threshold; drags tells whether it should
// start a drag.
struct ThresholdCase {
    const char* name;
    float threshold, moveX;
    bool drags;
};
// Makes a failing case show its name instead of its bytes.
void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

class DragThreshold : public Routing, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(DragThreshold, DragBeginsOnlyPastTheThreshold) {
    const ThresholdCase& c = GetParam();
    EventSystem::SetPixelDragThreshold(c.threshold);
    Target("A", canvas->gameObject(), 0, 0, 200, 200);
    Input::FingerDown(1, {50, 50});
    Step();
    Input::FingerMove(1, {50 + c.moveX, 50});
    Step();
    Input::FingerUp(1, {50 + c.moveX, 50});
    Step();
    // A handles both press and drag, so dragging does not cost it the press: released over itself
    // it still gets a Click, between Up and EndDrag.
    Strings expected = c.drags ? Strings{"A:Down", "A:BeginDrag", "A:Drag", "A:Up", "A:Click", "A:EndDrag"}
                               : Strings{"A:Down", "A:Up", "A:Click"};
    EXPECT_EQ(Take(), expected);
}

// Reaching the threshold is enough: a move of 10 against 10 drags, 9.9 does not.
INSTANTIATE_TEST_SUITE_P(Routing, DragThreshold,
                         ::testing::Values(ThresholdCase{"JustShort", 10, 9.9f, false},
                                           ThresholdCase{"Exactly", 10, 10, true},
                                           ThresholdCase{"WellPast", 10, 40, true},
                                           ThresholdCase{"ZeroThresholdDragsAtOnce", 0, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Routing, DraggingAParentTakesThePressAwayFromAButton) {
    Object* list = MakeBox("List", canvas->gameObject(), 0, 0, 400, 400)->gameObject();
    list->AddComponent<PointerRecorder>();
    int clicks = 0;
    // The button handles the press but not the drag, so the list above it in the hierarchy becomes
    // the drag target.
    MakeButton("Item", list, 0, 0, &clicks);
    Input::FingerDown(1, {50, 25});
    Step();
    Input::FingerMove(1, {50, 60});
    Step();
    // The finger is back over the button at release and there is still no click, since the press
    // was lost when the drag began. The list gets drag events without Down or Up, as it was not
    // what was pressed.
    Input::FingerUp(1, {50, 25});
    Step();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Take(), (Strings{"List:BeginDrag", "List:Drag", "List:EndDrag"}));
}

TEST_F(Routing, ButtonsClickOnlyWhenInteractable) {
    int clicks = 0;
    // Acts as a witness: if a tap fell through the button, this recorder would show it.
    Target("Below", canvas->gameObject(), 0, 0, 100, 50);
    Button* b = MakeButton("B", canvas->gameObject(), 0, 0, &clicks);
    TapAt({50, 25});
    EXPECT_EQ(clicks, 1);
    b->interactable = false;
    TapAt({50, 25});
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(Take().empty()) << "a non-interactable button still covers what is below it";
    b->interactable = true;
    auto* group = canvas->gameObject()->AddComponent<CanvasGroup>();
    // The button's own flag is back on, so the group alone blocks this tap.
    group->interactable = false;
    TapAt({50, 25});
    EXPECT_EQ(clicks, 1) << "an enclosing group that is not interactable";
    group->interactable = true;
    TapAt({50, 25});
    EXPECT_EQ(clicks, 2);
}

TEST_F(Routing, MasksClipWhatCanBeHit) {
    RectTransform* mask = MakeBox("Mask", canvas->gameObject(), 0, 0, 100, 100);
    mask->gameObject()->AddComponent<RectMask2D>();
    // Three times as wide as the mask, so (150, 50) is inside the box but outside what the mask
    // lets through.
    Target("Wide", mask->gameObject(), 0, 0, 300, 100);
    TapAt({150, 50});
    EXPECT_TRUE(Take().empty()) << "outside the mask";
    TapAt({50, 50});
    EXPECT_EQ(Take(), (Strings{"Wide:Down", "Wide:Up", "Wide:Click"}));
}

TEST_F(Routing, MouseWheelScrollsWhatIsUnderTheMouse) {
    Object* a = Target("A", canvas->gameObject(), 0, 0, 100, 100);
    // Moving the mouse without a button records no event by itself; it sets where the wheel
    // applies.
    Input::MouseMove({50, 50});
    Input::MouseScroll({0, 2});
    Step();
    EXPECT_EQ(Take(), (Strings{"A:Scroll"}));
    EXPECT_EQ(a->GetComponent<PointerRecorder>()->lastScroll, Vec2(0, 2));
    Input::MouseButton(0, true);
    Step();
    Input::MouseButton(0, false);
    Step();
    EXPECT_EQ(Take(), (Strings{"A:Down", "A:Up", "A:Click"})) << "the left button is a pointer too";
}

TEST_F(Routing, TapByPathGoesThroughTheSamePath) {
    int clicks = 0;
    MakeButton("Ok", canvas->gameObject(), 150, 300, &clicks);
    auto tap = UiPointer::Tap("Canvas/Ok");
    ASSERT_TRUE(tap) << tap.error();
    auto center = UiPointer::ScreenCenter(Find("Canvas/Ok"));
    ASSERT_TRUE(center);
    // The button is 100 × 50 at (150, 300), so its centre is (150 + 50, 300 + 25).
    EXPECT_EQ(*center, Vec2(200, 325));
    // Tap only queues the input, so two frames are needed, and nothing is left pending after the
    // second.
    Step();
    EXPECT_EQ(clicks, 0) << "down in this frame, up in the next";
    Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(Input::SimulationPending());

    // A path that finds no active object comes back as an error with a message, and no input is
    // queued for it to wait on.
    auto missing = UiPointer::Tap("Canvas/Nope");
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error(), "no active object 'Canvas/Nope'");
    Object* plain = Object::Create("Plain");
    EXPECT_FALSE(UiPointer::Tap(plain));
}

TEST_F(Routing, HandlerDestroyingItsObjectMidTapIsSafe) {
    Object* a = Target("A", canvas->gameObject(), 0, 0, 100, 100);
    int clicks = 0;
    Button* b = MakeButton("B", canvas->gameObject(), 0, 0, &clicks);
    // Handlers run in the order they were added, so the click is counted before this one destroys
    // the button in the middle of its own event.
    b->onClick.Add([b] { Destroy(b->gameObject()); });
    TapAt({50, 25});
    EXPECT_EQ(clicks, 1);
    Step();
    TapAt({50, 25});
    // Before its removal the button covered the lower half of A, including this point.
    EXPECT_EQ(Take(), (Strings{"A:Down", "A:Up", "A:Click"})) << "the button is gone, A is reachable";
    (void)a;
}

}  // namespace
}  // namespace vistel::test
