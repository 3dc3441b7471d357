// HiddenObjectAngle and the two components that follow its value, on the fake clock.
#include <gtest/gtest.h>

#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "support/engine_fixture.h"
#include "ui/hidden_button_interactive.h"
#include "ui/hidden_canvas.h"
#include "ui/hidden_object_angle.h"

namespace vistel {
namespace {

// One frame moves a rising value 0.125 × 2.5 = 0.3125 of the way to its target.
constexpr float kRise = 0.3125f;

class HiddenDriversTest : public test::EngineTest {
protected:
    HiddenDriversTest() {
        // The goal sits at the origin and the source one unit towards −z: the value is 1
        // when the camera looks along −z at the source (from the +z side), 0 from the front.
        goal = Object::Create("Goal");
        source = Object::Create("Source", goal);
        source->transform().SetLocalPosition({0, 0, -1});
        camera = Object::Create("Camera")->AddComponent<Camera>();
        PlaceCamera({0, 0, 5});
        Object* o = Object::Create("Angle");
        o->SetActive(false);
        angle = o->AddComponent<HiddenObjectAngle>();
        angle->source = &source->transform();
        angle->goal = &goal->transform();
    }
    void PlaceCamera(Vec3 p) { camera->transform()->SetPosition(p); }
    void Begin() { angle->gameObject()->SetActive(true); }

    Object* goal = nullptr;
    Object* source = nullptr;
    Camera* camera = nullptr;
    HiddenObjectAngle* angle = nullptr;
};

TEST_F(HiddenDriversTest, ValueRisesGraduallyAndDropsAtOnce) {
    auto rise = [](float v, float target) { return v + (target - v) * kRise; };
    Begin();
    Step();  // its first run and its first update, both in this frame
    EXPECT_FLOAT_EQ(angle->Value(), rise(rise(0, 1), 1));
    Step();
    EXPECT_FLOAT_EQ(angle->Value(), rise(rise(rise(0, 1), 1), 1));

    // Turning away: the curve gives 0 and the value follows in the same frame.
    PlaceCamera({0, 0, -5});
    Step();
    EXPECT_EQ(angle->Value(), 0);

    // Half way round (a · b = 0.5 lies in the curve's middle, where it gives 0.5).
    PlaceCamera(Vec3(0, 0, -1) + glm::normalize(Vec3(std::sqrt(3.0f), 0, 1)) * 4.0f);
    Step();
    EXPECT_NEAR(angle->Value(), 0.5f * kRise, 1e-5);
    for (int i = 0; i < 60; ++i) Step();
    EXPECT_NEAR(angle->Value(), 0.5f, 1e-4);
    PlaceCamera({0, 0, 5});
    Step();
    EXPECT_NEAR(angle->Value(), rise(0.5f, 1), 1e-4) << "rising from the value it had, not from 0";
}

TEST_F(HiddenDriversTest, NothingMovesWithoutAMainCamera) {
    camera->mainCamera = false;
    Begin();
    Steps(3);
    EXPECT_EQ(angle->Value(), 0);
    EXPECT_EQ(angle->sourcePosition, Vec3(0));
    camera->mainCamera = true;
    Step();
    EXPECT_FLOAT_EQ(angle->Value(), kRise);
}

TEST_F(HiddenDriversTest, SourcePositionPrefersTheTextThenADescendantTextThenTheSource) {
    Begin();
    Step();
    EXPECT_EQ(angle->sourcePosition, Vec3(0, 0, -1)) << "no text anywhere: the source";

    Object* label = Object::Create("Label", angle->gameObject());
    auto text = label->AddComponent<Text>();
    text->transform()->SetPosition({2, 0, 0});
    Step();
    EXPECT_EQ(angle->sourceText.get(), text) << "the first text below is remembered";
    EXPECT_EQ(angle->sourcePosition, Vec3(2, 0, 0));

    auto other = Object::Create("Other")->AddComponent<Text>();
    other->transform()->SetPosition({0, 3, 0});
    angle->sourceText = other;
    Step();
    EXPECT_EQ(angle->sourcePosition, Vec3(0, 3, 0));
}

TEST_F(HiddenDriversTest, CanvasAndButtonsFollowTheValue) {
    Object* panel = Object::Create("Panel");
    auto group = panel->AddComponent<CanvasGroup>();
    auto buttonA = Object::Create("A", panel)->AddComponent<Button>();
    auto buttonB = Object::Create("B", panel)->AddComponent<Button>();
    Object* drivers = Object::Create("Drivers");
    drivers->SetActive(false);
    auto canvas = drivers->AddComponent<HiddenCanvas>();
    canvas->m_hidden = angle;
    canvas->m_group = group;
    auto buttons = drivers->AddComponent<HiddenButtonInteractive>();
    buttons->m_hidden = angle;
    buttons->m_buttons = {buttonA, buttonB};

    PlaceCamera({0, 0, -5});  // value 0
    Begin();
    drivers->SetActive(true);
    Step();
    EXPECT_EQ(group->alpha, 0);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(buttons->m_show);
    EXPECT_FALSE(buttonA->interactable);
    EXPECT_FALSE(buttonB->interactable);

    // Flags are written on a change only: a button switched on by someone else stays on.
    buttonB->interactable = true;
    Step();
    EXPECT_TRUE(buttonB->interactable);

    PlaceCamera({0, 0, 5});
    Steps(2);  // the angle's new value is read by the drivers one frame later at most
    EXPECT_GT(group->alpha, 0);
    EXPECT_EQ(group->alpha, angle->Value());
    EXPECT_TRUE(group->interactable);
    EXPECT_TRUE(buttons->m_show);
    EXPECT_TRUE(buttonA->interactable);

    PlaceCamera({0, 0, -5});
    Steps(2);
    EXPECT_EQ(group->alpha, 0);
    EXPECT_FALSE(buttonA->interactable);
    EXPECT_FALSE(buttonB->interactable);
}

}  // namespace
}  // namespace vistel
