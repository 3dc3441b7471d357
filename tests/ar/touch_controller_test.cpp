// Two-finger gestures on the product's carrier in the AR and 3D views, driven by touches
// through the input snapshot.

#include <gtest/gtest.h>

#include "ar/ar_app_fixture.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace vistel::test {
namespace {

// One frame at 60 per second. The expected numbers are built from it: a pinch that widens by 900
// pixels adds 15 × 1/60 × 900 × 0.001 = 0.225 to the scale, however many frames it takes.
constexpr double kFrame = 1.0 / 60;

// SetUp leaves the carrier without a camera, so each gesture test first calls ThreeDView or
// ArView. Both place the carrier themselves, which is why a start position is read only after that
// call.
class Gestures : public ArAppTest {
protected:
    void SetUp() override {
        MakeController();
        MakeProduct();
        // The expected scales count from 1, so the root must not keep another scale.
        product->scaleRoot->SetLocalScale(Vec3(1));
        carrier = product->gameObject();
        touch = carrier->AddComponent<TouchController>();
        Object* area = Object::Create("ResetArea");
        auto* areaRect = area->AddComponent<RectTransform>();
        // With this size one canvas unit matches one touch pixel, so the tests can compare the
        // indicator's anchored position with finger coordinates directly.
        areaRect->SetSizeDelta({1080, 1920});
        Object* indicator = Object::Create("ResetIndicator", area);
        indicator->AddComponent<RectTransform>();
        touch->resetCanvasTransform = areaRect;
        touch->resetImage = indicator->AddComponent<Image>();
        Step(kFrame);
    }
    void ThreeDView() {
        Object* cam = Object::Create("Camera3D");
        cam->AddComponent<Camera>();
        cam->transform().SetPosition({0, 0.5f, -2});
        carrier->transform().SetPosition({0, 0.5f, 0});
    }
    void ArView() {
        control->BuildARCamera();
        Step(kFrame);
        // Placed after the frame has run, so the test starts from exactly this pose.
        carrier->transform().SetLocalPosition({0, 0, 1});
    }
    float Scale() const { return product->scaleRoot->localScale().x; }
    Vec3 At() const { return carrier->transform().position(); }

    Object* carrier = nullptr;
    TouchController* touch = nullptr;
};

TEST_F(Gestures, InTheARViewAPinchScalesWithinItsLimits) {
    ArView();
    // One two-finger gesture: the second finger goes from `from` to `to` pixels away from
    // the first; each frame adds 15 × dt × (the change in distance) / 1000 to the scale.
    auto pinch = [&](float from, float to) {
        Input::FingerDown(0, {40, 900});
        Input::FingerDown(1, {40 + from, 900});
        Step(kFrame);
        // Each of the 20 frames widens the gap by a twentieth: from 100 to 1000 that is 45 pixels,
        // or 0.01125 of scale, and 0.225 in all.
        for (int i = 1; i <= 20; ++i) {
            Input::FingerMove(1, {40 + from + (to - from) * float(i) / 20, 900});
            Step(kFrame);
        }
        Input::FingerUp(0, {40, 900});
        Input::FingerUp(1, {40 + to, 900});
        // Two frames follow the lift: a lifted finger still counts as a touch in the first one,
        // and only the second is free of touches. Without it the next pinch would begin with
        // leftovers of this one.
        Step(kFrame);
        Step(kFrame);
    };
    pinch(100, 1000);
    EXPECT_NEAR(Scale(), 1 + 15 * kFrame * 900 * 0.001, 1e-4);
    // Together with the first pinch this would reach 1 + 21 × 0.225 = 5.725, so the upper limit of
    // 5 has to hold it.
    for (int i = 0; i < 20; ++i) pinch(100, 1000);
    EXPECT_FLOAT_EQ(Scale(), 5);
    // Forty closing pinches take off up to 9, far more than the way from 5 down to the lower
    // limit.
    for (int i = 0; i < 40; ++i) pinch(1000, 100);
    EXPECT_FLOAT_EQ(Scale(), 0.5f);
}

TEST_F(Gestures, InTheARViewOneOrThreeFingersDoNothingAndThePanKeepsTheHeight) {
    ArView();
    const Vec3 start = At();
    Input::FingerDown(0, {540, 900});
    Step(kFrame);
    Input::FingerMove(0, {700, 600});
    Step(kFrame);
    Input::FingerDown(1, {300, 900});
    Input::FingerDown(2, {800, 900});
    Step(kFrame);
    // Three fingers are down here, so even a long move of the second one must leave position and
    // scale as they were.
    Input::FingerMove(1, {100, 500});
    Step(kFrame);
    EXPECT_EQ(At(), start);
    EXPECT_FLOAT_EQ(Scale(), 1);
    Input::FingerUp(2, {800, 900});
    Step(kFrame);
    Step(kFrame);
    // Two fingers: the second one pans over the floor.
    for (int i = 0; i < 10; ++i) {
        // The first pass repeats the position the finger already has, (100, 500); the later ones
        // carry it to (370, 320), so both screen directions take part and both floor axes have to
        // change.
        Input::FingerMove(1, {100.0f + 30 * float(i), 500.0f - 20 * float(i)});
        Step(kFrame);
    }
    EXPECT_NE(At().x, start.x);
    EXPECT_NE(At().z, start.z);
    EXPECT_FLOAT_EQ(At().y, start.y);
}

TEST_F(Gestures, NothingMovesScalesOrResetsWhileTheProductListShows) {
    ThreeDView();
    control->listVisible = true;
    // Off the origin, because a reset puts the carrier at the origin and would otherwise be hard
    // to see.
    carrier->transform().SetPosition({1, 0.5f, 0});
    // Set by hand so that the controller's clearing of it can be observed.
    touch->boundsSet = true;
    Input::FingerDown(0, {340, 900});
    Input::FingerDown(1, {740, 900});
    for (int i = 0; i < 30; ++i) {
        Input::FingerMove(1, {740.0f + 10 * float(i), 900});
        Step(kFrame);
    }
    EXPECT_EQ(At(), Vec3(1, 0.5f, 0));
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_FALSE(touch->boundsSet) << "the bounds survey is armed again for the next showing";
}

TEST_F(Gestures, InTheThreeDViewTwoRestingFingersResetTheProductAboutEveryHoldTime) {
    ThreeDView();
    Input::FingerDown(0, {340, 900});
    Input::FingerDown(1, {740, 900});
    int resets = 0;
    std::vector<float> fills;
    for (int i = 0; i < 60; ++i) {
        // Moved away again before each frame, so every arrival at the origin is one new reset and
        // not the trace of an earlier one.
        carrier->transform().SetPosition({1, 0, 0});
        Step(kFrame);
        if (At() == Vec3(0)) ++resets;
        fills.push_back(touch->resetImage->fillAmount);
    }
    // Sixty frames are one second. With a hold time of a tenth of a second there can be about ten
    // resets, and fewer when a hold needs one more whole frame: 60 / 7 gives 8.
    EXPECT_GE(resets, 7);
    EXPECT_LE(resets, 10);
    EXPECT_EQ(*std::max_element(fills.begin(), fills.end()), 1.0f);
    EXPECT_LT(*std::min_element(fills.begin(), fills.end()), 0.2f) << "the fill cycles with the resets";
    auto* indicator = dynamic_cast<RectTransform*>(touch->resetImage->transform());
    EXPECT_EQ(indicator->anchoredPosition(), Vec2(540, 900)) << "between the fingers";
    Input::FingerUp(0, {340, 900});
    Input::FingerUp(1, {740, 900});
    Step(kFrame);
    Step(kFrame);
    EXPECT_EQ(touch->holdCounter, 0);
}

TEST_F(Gestures, InTheThreeDViewOneFingerMovesTheIndicatorButNotTheCounter) {
    ThreeDView();
    touch->holdCounter = 0.05f;
    Input::FingerDown(0, {270, 480});
    Step(kFrame);
    EXPECT_EQ(touch->holdCounter, 0.05f);
    auto* indicator = dynamic_cast<RectTransform*>(touch->resetImage->transform());
    EXPECT_EQ(indicator->anchoredPosition(), Vec2(270, 480));
    // The fill is the counter divided by the hold time: 0.05 of 0.1 seconds is one half. A single
    // finger leaves the counter alone but still refreshes the fill.
    EXPECT_FLOAT_EQ(touch->resetImage->fillAmount, 0.5f);
}

TEST_F(Gestures, InTheThreeDViewSpreadingTheFingersBringsTheProductTowardsTheCamera) {
    ThreeDView();
    touch->holdTime = 100;  // no resets while pinching
    const float before = glm::distance(At(), Vec3(0, 0.5f, -2));
    Input::FingerDown(0, {440, 960});
    Input::FingerDown(1, {640, 960});
    Step(kFrame);
    for (int i = 1; i <= 20; ++i) {
        // Only the first finger moves, from 440 to 240, so the gap grows from 200 to 400 pixels.
        Input::FingerMove(0, {440.0f - 10 * float(i), 960});
        Step(kFrame);
    }
    EXPECT_LT(glm::distance(At(), Vec3(0, 0.5f, -2)), before - 0.01f);
}

TEST_F(Gestures, TheBoundsSurveyWaitsASecondAndReportsOncePerShowing) {
    ThreeDView();
    Object::Create("Body", carrier)->AddComponent<MeshRenderer>();
    Step(kFrame);
    EXPECT_TRUE(touch->boundsSet);
    // The flag is already set after the first frame, but the report comes a second later; 70
    // frames last about 1.17 seconds, enough for one report and time for a wrong second one to
    // show.
    for (int i = 0; i < 70; ++i) Step(kFrame);
    const std::string line = "LocalBounds are " + touch->bounds.ToString() + "True";
    EXPECT_EQ(logs->Count(line), 1);
    EXPECT_TRUE(logs->Has(LogType::Warning, line));
}

TEST_F(Gestures, ResetWithoutAControllerOrASceneDoesNothing) {
    Destroy(carrier);
    VistelControl::didLoadScene = false;
    // Destruction completes with the frame. The log is cleared after it, so that only what Reset
    // writes is counted.
    Step(kFrame);
    logs->Clear();
    TouchController::Reset();
    EXPECT_TRUE(logs->Texts().empty());
}

}  // namespace
}  // namespace vistel::test
