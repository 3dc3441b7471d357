// Objects that face the camera or a target, copy another's turn or scale, follow a
// target, or spin, at 60 frames a second.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/random.h"
#include "platform/render/camera.h"
#include "ui/follow_rotation.h"
#include "ui/follow_scale.h"
#include "ui/late_follow_target.h"
#include "ui/look_at.h"
#include "ui/simple_rotate.h"
#include "widget_fixture.h"

namespace vistel::test {
namespace {

// Scenes are built in code: an object gets a follow, look or spin component, Frame() or Frames(n)
// runs the updates, and the transform's axes are then compared with expected directions. Settings
// read when a component starts are written while the object is still inactive, and SetActive(true)
// then lets it begin. Cameras made here serve as the main camera that several of the components
// look up for themselves. Expected directions are worked out from positions and turns, with Near
// allowing for rounding.
Camera* MainCamera(Vec3 position) {
    auto* cam = Object::Create("Main Camera")->AddComponent<Camera>();
    cam->transform()->SetPosition(position);
    return cam;
}

// Moves its object to `to` in the frame's updates.
class Mover : public Component {
    VISTEL_COMPONENT(Mover)
public:
    Vec3 to{0, 0, 0};

protected:
    // The move happens during the frame, so a look computed before this update would still aim at
    // the place where the target was created.
    void Update() override { transform()->SetPosition(to); }
};

struct LookCase {
    // Becomes part of the test's name, so it must be letters and digits and differ from the other
    // cases of the suite.
    const char* name;
    Vec3 target;
    // rotateOnlyY drops the height difference and keeps the object upright; invertZ turns its back
    // to the target instead of its face.
    bool rotateOnlyY, invertZ;
    Vec3 forward;  // expected afterwards; the object starts facing +x
};
// gtest finds this by the argument's type, so it has to stay in the same namespace as LookCase;
// failures then print the case name instead of raw bytes.
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class Look : public WidgetTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(Look, FacesTheTargetAfterTheFramesUpdates) {
    const LookCase& c = GetParam();
    Object* target = Object::Create("Target");
    // The target gets to its place in this frame's updates: the look follows at once.
    target->AddComponent<Mover>()->to = c.target;
    Object* o = Object::Create("Sign");
    // Targets are world positions, so the direction looked along is the target minus (1, 1, 1):
    // {1, 1, 5} lies 4 straight ahead along z.
    o->transform().SetPosition({1, 1, 1});
    // Facing +x is the expected result in just the straight-above case, so a look that did nothing
    // would fail the others.
    o->transform().SetRotation(math::LookRotation(kRight));
    auto* look = o->AddComponent<LookAt>();
    look->m_target = &target->transform();
    look->m_rotateOnlyY = c.rotateOnlyY;
    look->m_invertZ = c.invertZ;
    Frame();
    EXPECT_TRUE(Near(o->transform().forward(), c.forward)) << math::ToString(o->transform().forward());
    // The up axis is held to the vertical when rotateOnlyY is set; in the tilting case it is
    // compared with itself, and the forward check decides.
    EXPECT_TRUE(Near(o->transform().up(), c.rotateOnlyY ? kUp : o->transform().up()));
}

// Offsets from the sign: {1, 9, -3} gives (0, 8, -4), which flattens to -z. {1, 5, 5} gives (0, 4,
// 4), normalized to 0.7071 in y and z. {1, 6, 1} gives (0, 5, 0), which has no horizontal part
// left to face, so the start turn stays.
INSTANTIATE_TEST_SUITE_P(
    Widgets, Look,
    ::testing::Values(LookCase{"AheadTurnsItsBackByDefault", {1, 1, 5}, true, true, {0, 0, -1}},
                      LookCase{"AheadFacingIt", {1, 1, 5}, true, false, {0, 0, 1}},
                      LookCase{"HigherUpOnlyTurnsAboutTheVertical", {1, 9, -3}, true, false, {0, 0, -1}},
                      LookCase{"HigherUpTiltsWhenAllowed", {1, 5, 5}, false, false, {0, 0.70710677f, 0.70710677f}},
                      LookCase{"StraightAboveChangesNothing", {1, 6, 1}, true, true, {1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WidgetTest, LookAtMainCamFollowsTheCameraAndWaitsForOne) {
    Object* o = Object::Create("Label");
    o->transform().SetRotation(math::LookRotation(kRight));
    o->AddComponent<LookAtMainCam>();
    Frame();
    EXPECT_TRUE(Near(o->transform().forward(), kRight)) << "no camera: nothing";
    Camera* cam = MainCamera({0, 3, -4});
    Frame();
    // The camera is 3 up and 4 back, yet the result is level: the height is dropped. A full look
    // would give (0, 0.6, -0.8).
    EXPECT_TRUE(Near(o->transform().forward(), {0, 0, -1}));
    cam->transform()->SetPosition({-4, 0, 0});
    Frame();
    EXPECT_TRUE(Near(o->transform().forward(), {-1, 0, 0}));
}

TEST_F(WidgetTest, LookAtMainCamOnEnableFacesOnlyWhenItStartsOrIsEnabled) {
    Camera* cam = MainCamera({0, 0, -4});
    Object* o = Inactive("Card");
    auto* look = o->AddComponent<LookAtMainCamOnEnable>();
    // Set before the object is switched on, because the facing is done at that moment and a later
    // change would wait for the next enabling.
    look->m_invertZ = true;
    o->SetActive(true);
    Frame();
    EXPECT_TRUE(Near(o->transform().forward(), kForward)) << "its back to the camera";
    cam->transform()->SetPosition({4, 0, 0});
    Frames(3);
    EXPECT_TRUE(Near(o->transform().forward(), kForward)) << "no following";
    look->SetEnabled(false);
    look->SetEnabled(true);
    // No frame runs between enabling and this check, so the turn is made inside the enabling
    // itself. The camera is at +x and the back faces it, hence -x.
    EXPECT_TRUE(Near(o->transform().forward(), -kRight));
}

TEST_F(WidgetTest, LocalLookAtMainCamTurnsOnlyAboutItsOwnTiltedUpAxis) {
    MainCamera({5, 0, 0});
    Object* o = Object::Create("Badge");
    const Quat tilt = math::AngleAxis(30, kForward);  // leaning to the side
    o->transform().SetRotation(tilt);
    const Vec3 up = o->transform().up();
    o->AddComponent<LocalLookAtMainCam>();
    Frame();
    const Vec3 f = o->transform().forward();
    EXPECT_TRUE(Near(o->transform().up(), up)) << "the lean is kept";
    EXPECT_NEAR(glm::dot(f, up), 0, 1e-4f);
    // Facing the camera as far as a turn about its own up axis allows.
    const Vec3 toCam = glm::normalize(Vec3(5, 0, 0) - o->transform().position());
    // Removes the part of the camera direction that lies along the up axis. With up at (-0.5,
    // 0.866, 0) and the camera along +x this leaves (0.75, 0.433, 0), normalized to (0.866, 0.5,
    // 0).
    const Vec3 best = glm::normalize(toCam - up * glm::dot(toCam, up));
    EXPECT_TRUE(Near(f, best)) << math::ToString(f);
}

TEST_F(WidgetTest, FollowRotationPutsItsOwnStartTurnOnTheCamerasOrTheTargets) {
    Camera* cam = MainCamera({0, 0, 0});
    Object* o = Inactive("Compass");
    // This turn has to be in place before the component starts, since it is kept as the base for
    // later frames.
    o->transform().SetLocalRotation(math::AngleAxis(30, kUp));
    auto* follow = o->AddComponent<FollowRotation>();
    o->SetActive(true);
    cam->transform()->SetRotation(math::AngleAxis(45, kRight));
    Frame();
    const Quat base = math::AngleAxis(30, kUp);
    // The order of the product matters: base times camera gives about (0.354, -0.707, 0.612),
    // while the reverse would give (0.5, -0.612, 0.612).
    EXPECT_TRUE(Near(o->transform().forward(), (base * math::AngleAxis(45, kRight)) * kForward));
    Object* target = Object::Create("Needle");
    target->transform().SetRotation(math::AngleAxis(-90, kUp));
    follow->useMainCamera = false;
    follow->target = &target->transform();
    Frame();
    // The base is still the 30 degrees from the start, not the turn reached in the frame before:
    // 30 - 90 leaves a heading of -60 degrees.
    EXPECT_TRUE(Near(o->transform().forward(), (base * math::AngleAxis(-90, kUp)) * kForward));
}

TEST_F(WidgetTest, FollowScaleCopiesInTheUpdatesAndLateFollowScaleAfterThem) {
    Object* source = Object::Create("Source");
    Object* early = Object::Create("Early");
    early->AddComponent<FollowScale>()->target = &source->transform();
    Object* late = Object::Create("Late");
    late->AddComponent<LateFollowScale>()->m_target = &source->transform();
    // Three different factors, so that a copy of one axis to the others would show.
    source->transform().SetLocalScale({2, 3, 4});
    Frame();
    EXPECT_EQ(early->transform().localScale(), Vec3(2, 3, 4));
    EXPECT_EQ(late->transform().localScale(), Vec3(2, 3, 4));
}

TEST_F(WidgetTest, LateFollowTargetCarriesItsObjectAndSmoothsTheHeading) {
    Object* target = Object::Create("Head");
    target->transform().SetPosition({1, 2, 3});
    // Looking to the right and down: only the heading about the vertical counts.
    target->transform().SetRotation(math::LookRotation({1, -1, 0}));
    Object* o = Object::Create("Halo");
    auto* follow = o->AddComponent<LateFollowTarget>();
    follow->m_target = &target->transform();
    Frame();
    // Compared exactly: the position is taken over whole in the first frame, and smoothing applies
    // to the heading alone.
    EXPECT_EQ(o->transform().position(), Vec3(1, 2, 3));
    // The flattened heading is +x, 90 degrees from the start, so the limits below leave out both
    // no turn and a full one.
    const float firstTurn = math::Angle(o->transform().forward(), kForward);
    EXPECT_GT(firstTurn, 5.0f) << "turning towards the heading";
    EXPECT_LT(firstTurn, 85.0f) << "but not all the way in one frame";
    // Makes 60 frames with the one above, a second in which the smoothed heading comes within
    // 0.001 of the target's.
    Frames(59);
    EXPECT_TRUE(Near(o->transform().forward(), kRight, 1e-3f)) << math::ToString(o->transform().forward());
    EXPECT_TRUE(Near(o->transform().up(), kUp, 1e-3f));

    follow->m_rotateOnlyY = false;
    Frame();
    EXPECT_TRUE(Near(o->transform().forward(), target->transform().forward())) << "the whole direction, unfiltered";
}

TEST_F(WidgetTest, LateFollowTargetCanFollowTheMainCamera) {
    Camera* cam = MainCamera({0, 1.5f, -2});
    Object* o = Object::Create("Hud");
    auto* follow = o->AddComponent<LateFollowTarget>();
    follow->m_mainCameraTargetOverride = true;
    // Without the filter the heading is reached in a single frame, which lets the test compare it
    // right after the first one.
    follow->m_useLowPass = false;
    cam->transform()->SetRotation(math::AngleAxis(90, kUp));
    Frame();
    // The override writes the camera's transform into m_target, which the test left unset.
    EXPECT_EQ(follow->m_target.get(), cam->transform());
    EXPECT_EQ(o->transform().position(), Vec3(0, 1.5f, -2));
    EXPECT_TRUE(Near(o->transform().forward(), kRight));
}

TEST_F(WidgetTest, SimpleRotateSpinsAboutItsAxisInItsSpace) {
    Object* world = Object::Create("World");
    world->transform().SetRotation(math::AngleAxis(90, kRight));  // its own up is world forward
    auto* w = world->AddComponent<SimpleRotate>();
    w->speed = 90;
    Object* own = Object::Create("Own");
    own->transform().SetRotation(math::AngleAxis(90, kRight));
    auto* s = own->AddComponent<SimpleRotate>();
    s->speed = 90;
    // The other spinner keeps the default space, so the same tilt and speed end in different
    // turns.
    s->space = Space::Self;
    Object* none = Object::Create("None");
    auto* n = none->AddComponent<SimpleRotate>();
    n->axis = SimpleRotateAxis(7);
    // 60 frames of 1/60 s at 90 degrees a second make 90 degrees.
    Frames(60);
    // A quarter turn about world up, and one about its own up (world forward).
    EXPECT_TRUE(Near(world->transform().right(), math::AngleAxis(90, kUp) * kRight, 1e-3f));
    // Its up starts at world forward and is carried round to world right.
    EXPECT_TRUE(Near(world->transform().up(), math::AngleAxis(90, kUp) * (math::AngleAxis(90, kRight) * kUp), 1e-3f));
    EXPECT_TRUE(Near(own->transform().up(), kForward, 1e-3f));
    EXPECT_TRUE(Near(own->transform().forward(), math::AngleAxis(90, kForward) * Vec3(0, -1, 0), 1e-3f))
        << math::ToString(own->transform().forward());
    EXPECT_TRUE(Near(none->transform().forward(), kForward)) << "another axis turns nothing";
}

TEST_F(WidgetTest, SimpleRotateDrawsItsSpeedWhenItFirstRuns) {
    // A fixed seed makes the drawn speeds, and so the count of negative ones, the same on each
    // run.
    Random::InitState(7);
    int negative = 0;
    for (int i = 0; i < 40; ++i) {
        // A new object for each draw, because a component draws its speed once, when it first
        // runs.
        Object* o = Inactive("Star");
        auto* r = o->AddComponent<SimpleRotate>();
        r->randomSpeed = true;
        o->SetActive(true);
        Frame();
        EXPECT_GE(std::abs(r->speed), 30.0f);
        EXPECT_LE(std::abs(r->speed), 80.0f);
        negative += r->speed < 0;
    }
    // Wide limits, 6 to 34 of 40, check that both signs occur without depending on an exact split.
    EXPECT_GT(negative, 5) << "reversed about half the time";
    EXPECT_LT(negative, 35);
}

}  // namespace
}  // namespace vistel::test
