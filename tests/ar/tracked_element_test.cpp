// Tracked elements and their handlers, the averaging follower, the AR services
// request, the AR camera reference and the one-finger spin.

#include <gtest/gtest.h>

#include "ar/ar_camera_reference.h"
#include "ar/ar_core_apk_check.h"
#include "ar/ar_trackable_event_handler.h"
#include "ar/ar_tracked_element.h"
#include "ar/average_transform.h"
#include "ar/drag_rotate.h"
#include "platform/ar/ar_fixture.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/render/mesh_renderer.h"

namespace vistel::test {
namespace {

using Strings = std::vector<std::string>;

class TrackedElements : public ArTest {
protected:
    // The element registry is static and outlives the scene objects, so it is emptied here to keep
    // one test's elements out of the next.
    ~TrackedElements() override { ARTrackedElement::ResetStatics(); }

    // An element with a renderer of its own and one on an active and an inactive child.
    ARTrackedElement* MakeElement(const std::string& name, bool handler = false) {
        Object* o = Object::Create(name);
        o->AddComponent<MeshRenderer>();
        Object::Create("child", o)->AddComponent<MeshRenderer>();
        Object* off = Object::Create("off", o);
        off->AddComponent<MeshRenderer>();
        // Only the object is switched off; its renderer stays enabled. That is why the third flag
        // of RenderersOn reads true even when the element has hidden its other renderers.
        off->SetActive(false);
        auto* e = o->AddComponent<ARTrackedElement>();
        if (handler) o->AddComponent<ARTrackableEventHandler>();
        return e;
    }
    static Strings Names() {
        Strings out;
        for (auto* e : ARTrackedElement::TrackedElements) out.push_back(e->gameObject()->name());
        return out;
    }
    // Inactive objects are included, so an element from MakeElement always gives three flags in
    // the order own renderer, active child, inactive child. For example {false, true, true} means
    // that only the element's own mesh is hidden.
    static std::vector<bool> RenderersOn(ARTrackedElement* e) {
        std::vector<bool> on;
        for (auto* r : e->gameObject()->GetComponentsInChildren<Renderer>(true)) on.push_back(r->enabled());
        return on;
    }
};

TEST_F(TrackedElements, TheRegistryHoldsLivingElementsInCreationOrder) {
    auto* a = MakeElement("a");
    MakeElement("b");
    MakeElement("c");
    EXPECT_EQ(Names(), (Strings{"a", "b", "c"}));
    // The object goes with the next frame, and its element leaves the registry without disturbing
    // the order of the others.
    Destroy(a->gameObject());
    Step();
    EXPECT_EQ(Names(), (Strings{"b", "c"}));
}

// The first row meets every condition and each other row breaks exactly one of them. The last row
// shows that the object's own active flag is not enough: an inactive parent also makes the element
// untracked.
TEST_F(TrackedElements, TrackedNeedsTheHandlerNoIgnoreAndAnActiveObject) {
    struct Case {
        const char* name;
        bool tracked, ignore, active, parentActive, expect;
    } cases[] = {
        {"Tracked", true, false, true, true, true},     {"NotYetFound", false, false, true, true, false},
        {"Ignored", true, true, true, true, false},     {"ObjectOff", true, false, false, true, false},
        {"ParentOff", true, false, true, false, false},
    };
    for (const Case& c : cases) {
        Object* parent = Object::Create("parent");
        auto* e = MakeElement(c.name);
        e->transform()->SetParent(&parent->transform());
        // No handler is attached here, so the flag a handler would set is given by hand. The
        // ignore field is also written directly, which avoids the log line of SetIgnore.
        e->SetTracked(c.tracked);
        e->ignore = c.ignore;
        e->gameObject()->SetActive(c.active);
        parent->SetActive(c.parentActive);
        EXPECT_EQ(e->Tracked(), c.expect) << c.name;
    }
}

TEST_F(TrackedElements, IgnoringLogsAndRestartClearsItSilentlyWithObjectsOnAndRenderersOff) {
    auto* e = MakeElement("Anchor 3");
    e->SetIgnore(true);
    e->SetIgnore(false);
    // Ignored has the same effect and log line as SetIgnore(true), so the list ends with a second
    // "ignored".
    e->Ignored();
    EXPECT_EQ(logs->Texts(), (Strings{"ARTrackedElement:Anchor 3 : ignored", "ARTrackedElement:Anchor 3 : active",
                                      "ARTrackedElement:Anchor 3 : ignored"}));
    e->gameObject()->SetActive(false);
    // The renderers are switched on first, so that Restart has something to switch off. Its three
    // effects are then visible: the ignore flag cleared, the object active, the renderers off.
    e->ToggleActive(true);
    logs->Clear();
    ARTrackedElement::Restart();
    EXPECT_FALSE(e->Ignore());
    EXPECT_TRUE(e->gameObject()->activeSelf());
    EXPECT_EQ(RenderersOn(e), (std::vector<bool>{false, false, true})) << "the inactive child is left alone";
    EXPECT_TRUE(logs->Texts().empty());
}

TEST_F(TrackedElements, AnElementStaysInvisibleUntilFollowedAndItsOwnMeshNeverShows) {
    auto* e = MakeElement("e");
    Step();
    EXPECT_EQ(RenderersOn(e), (std::vector<bool>{false, false, true})) << "first run: ToggleActive(false)";
    // This call stands for a follower that has found the element. It enables all the renderers at
    // once, and the next frame takes back the element's own, so the child meshes are what remains
    // visible.
    e->ToggleActive(true);
    EXPECT_EQ(RenderersOn(e), (std::vector<bool>{true, true, true}));
    Step();
    EXPECT_EQ(RenderersOn(e), (std::vector<bool>{false, true, true})) << "the element's own renderer goes off again";
}

TEST_F(TrackedElements, DeleteUntrackedDestroysEveryElementThatIsNotTracked) {
    auto* a = MakeElement("a", true);
    auto* b = MakeElement("b", true);
    auto* c = MakeElement("c", true);
    Step();  // the handlers' first run: found
    EXPECT_EQ(logs->Texts(), (Strings{"Trackable a found", "Trackable b found", "Trackable c found"}));
    EXPECT_TRUE(a->Tracked() && b->Tracked() && c->Tracked());
    // Two different reasons for being untracked: b is ignored while its object is active, and c
    // has an inactive object while its handler had found it. Both must be deleted.
    b->Ignored();
    c->gameObject()->SetActive(false);
    // These references are taken before the deletion because they read empty once their object is
    // gone, whereas the raw element pointers must not be used any more after the frame.
    Ref<Object> bo = b->gameObject(), co = c->gameObject();
    ARTrackedElement::DeleteUntracked();
    // The registry is already correct before the next frame, although the objects themselves go
    // only with that frame.
    EXPECT_EQ(Names(), (Strings{"a"}));
    Step();
    EXPECT_FALSE(bo);
    EXPECT_FALSE(co);
    EXPECT_TRUE(logs->Has("Trackable b lost")) << "the handler reports the loss when its object goes";
}

TEST_F(TrackedElements, AMarkerImageOfTheSessionMakesATrackedElementWhileInView) {
    ArRig rig = BuildArRig();
    Object* tmpl = rig.images->trackablePrefab.get();
    // The components go onto the template that the image manager copies for a marker, so the
    // element in the registry belongs to the copy and appears only when the marker is seen.
    tmpl->AddComponent<ARTrackedElement>();
    tmpl->AddComponent<ARTrackableEventHandler>();
    sim->PlaceMarker("vistel.lamp", {0, 0, 0.2f}, 180);
    Steps(2);
    // Exactly one is required before the first entry is read; an empty registry would make the
    // index invalid.
    ASSERT_EQ(ARTrackedElement::TrackedElements.size(), 1u);
    ARTrackedElement* e = ARTrackedElement::TrackedElements[0];
    EXPECT_TRUE(e->Tracked());
    EXPECT_TRUE(logs->Has("Trackable vistel.lamp found"));
    sim->RemoveMarker("vistel.lamp");
    Step();
    EXPECT_TRUE(ARTrackedElement::TrackedElements.empty());
    EXPECT_TRUE(logs->Has("Trackable vistel.lamp lost"));
}

// ---- AverageTransform

TEST_F(TrackedElements, AverageTransformStandsAtTheMeanOfTheTrackedElements) {
    Object* targetObj = Object::Create("product");
    targetObj->transform().SetPosition({1, 2, 3});
    auto* avg = Object::Create("avg")->AddComponent<AverageTransform>();
    avg->target = &targetObj->transform();
    std::vector<ARTrackedElement*> es;
    // Three elements at x = 0, 3 and 6 have their mean at 3. Leaving one out shifts the mean,
    // which makes it visible which elements were counted.
    for (float x : {0.0f, 3.0f, 6.0f}) {
        auto* e = MakeElement("m" + std::to_string(int(x)), true);
        e->target = e->transform();
        e->transform()->SetPosition({x, 0, 1});
        e->transform()->SetLocalScale(Vec3(2));
        avg->elements.push_back(e);
        es.push_back(e);
    }
    Step();  // first runs: the target is parked until an element is tracked
    Step();
    EXPECT_FLOAT_EQ(targetObj->transform().position().x, 3);
    EXPECT_FLOAT_EQ(targetObj->transform().localScale().x, 0.25f);
    // Without the element at 6 the mean of 0 and 3 is 1.5.
    es[2]->Ignored();
    Step();
    EXPECT_FLOAT_EQ(targetObj->transform().position().x, 1.5f);
    // With nothing left to average the target goes to the park position, while the last averaged
    // pose stays stored for the easing that follows.
    for (auto* e : es) e->Ignored();
    Step();
    EXPECT_EQ(targetObj->transform().position(), kARParkPosition);
    EXPECT_FLOAT_EQ(avg->lastPosition.x, 1.5f) << "the last pose is kept while nothing is tracked";

    // Easing: an eighth of a second at 6 per second covers three quarters of the way.
    avg->interpolate = true;
    // Only the element at x = 0 is tracked again. The target eases from the stored 1.5 and not
    // from the park position: 1.5 − 1.5 × 0.75 = 0.375.
    es[0]->SetIgnore(false);
    Step();
    EXPECT_FLOAT_EQ(targetObj->transform().position().x, 1.5f - 1.5f * 0.75f);
}

// ---- the AR services request

TEST_F(TrackedElements, TheInstallRequestIsLoggedAndAFailureDoesNotStopTheApp) {
    struct Case {
        ArAvailability availability;
        LogType type;
        const char* line;
    } cases[] = {
        {ArAvailability::Supported, LogType::Log, "ArCoreApk requestInstall : INSTALLED"},
        {ArAvailability::NeedsInstall, LogType::Log, "ArCoreApk requestInstall : INSTALL_REQUESTED"},
        {ArAvailability::Unsupported, LogType::Exception,
         "com.google.ar.core.exceptions.UnavailableDeviceNotCompatibleException"},
    };
    for (const Case& c : cases) {
        // Set before the component is created, since the check asks during its first run.
        sim->SetAvailability(c.availability);
        logs->Clear();
        Object::Create("check")->AddComponent<ARCoreApkCheck>();
        Step();
        EXPECT_TRUE(logs->Has(c.type, c.line)) << c.line;
        // The checks of earlier rows are still in the scene, so a single line also shows that a
        // check asks once and not on each frame.
        EXPECT_EQ(logs->Texts().size(), 1u);
    }
}

TEST_F(TrackedElements, TheARCameraIsTheLastRigsCameraAndReadsEmptyOnceItIsGone) {
    EXPECT_FALSE(ARCameraReference::ARCamera);
    Object* first = Object::Create("first");
    first->AddComponent<Camera>();
    first->AddComponent<ARCameraReference>();
    Object* second = Object::Create("second");
    Camera* cam = second->AddComponent<Camera>();
    // The later reference replaces the first one. When its camera is destroyed the reference reads
    // empty and does not fall back to the first camera, which still exists.
    second->AddComponent<ARCameraReference>();
    Step();
    EXPECT_EQ(ARCameraReference::ARCamera.get(), cam);
    Destroy(second);
    Step();
    EXPECT_FALSE(ARCameraReference::ARCamera);
}

// ---- DragRotate

TEST_F(TrackedElements, DragRotateFollowsTheFingerWithEasingAndStopsWhenItLifts) {
    // The touch state is static, so it is reset before it is installed and starts without fingers.
    Input::ResetStatics();
    Input::Install();
    Object* y = Object::Create("y");
    Object* x = Object::Create("x");
    auto* d = Object::Create("spin")->AddComponent<DragRotate>();
    d->m_xGroup = &x->transform();
    d->m_yGroup = &y->transform();
    Input::FingerDown(0, {100, 100});
    Step();  // down: delta 0
    Input::FingerMove(0, {108, 116});
    Step();  // f = 0.125 × 10 → clamped to 1: the speed is the delta
    EXPECT_FLOAT_EQ(d->m_speed.x, 8);
    EXPECT_FLOAT_EQ(d->m_speed.y, 16);
    // At full speed one pixel is one degree: the 16 pixels upwards turn the y group by 16 degrees
    // about the up axis, and the 8 pixels sideways turn the x group by 8 degrees about the forward
    // axis.
    EXPECT_NEAR(math::SignedAngle(kForward, y->transform().forward(), kUp), 16, 1e-3f);
    EXPECT_NEAR(math::SignedAngle(kUp, x->transform().up(), kForward), 8, 1e-3f);
    Input::FingerMove(0, {112, 116});
    Step(0.05);  // f = 0.5: halfway from (8, 16) to (4, 0)
    EXPECT_FLOAT_EQ(d->m_speed.x, 6);
    EXPECT_FLOAT_EQ(d->m_speed.y, 8);
    Input::FingerUp(0, {112, 116});
    Step(0.05);  // ended: still touching this frame
    Step(0.05);
    EXPECT_EQ(d->m_speed, Vec3(0)) << "no inertia";
    d->m_yRotate = false;
    Quat before = y->transform().rotation();
    Input::FingerDown(0, {0, 0});
    Step();
    Input::FingerMove(0, {0, 50});
    // The 50 pixels would turn the y group by 50 degrees in this frame if its rotation were not
    // switched off.
    Step();
    EXPECT_EQ(y->transform().rotation(), before);
}

}  // namespace
}  // namespace vistel::test
