#pragma once
// The AR session of a rig and its origin.
//
// ARSession: while enabled on an active object, the device's AR framework
// (ArDevice::Provider) runs. Once per frame, in the scene phase (after scene loads,
// before the frame's first runs, fixed steps and Updates), the session
//   1. asks for what the enabled managers want tracked (plane detection modes, image
//      tracking with the image library, point clouds),
//   2. lets the framework track one frame at the real-time clock, with the projection
//      of the origin's camera,
//   3. puts the origin's camera where the device camera is,
//   4. syncs every enabled manager (ar_managers.h).
// So a trackable found in a frame has had its components' first run before that
// frame's fixed steps and Updates, and the object of one lost is gone by then (it is
// destroyed at the end of the scene phase). Disabling the session pauses tracking;
// Reset drops everything tracked (the managers remove their objects at their next
// sync). One session runs at a time: the one enabled last.
//
// ARSessionOrigin: maps session space into the scene. Session space is the origin
// object's local space; the camera is placed in it, and trackables' objects go under
// `trackablesParent` (the origin's own object when none).
// Main thread only.

#include "platform/ar/ar_types.h"
#include "platform/core/component.h"
#include "platform/render/ray.h"

namespace vistel {

class Camera;
class Transform;

class ARSession final : public Component {
    VISTEL_COMPONENT(ARSession)
public:
    enum class State { None, Unsupported, NeedsInstall, Tracking, Limited };

    void Reset();

    // The running session, or none.
    static ARSession* current();
    // What the running session does now (None when none runs).
    static State state();
    static const char* ToString(State s);
    static void ResetStatics();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

class ARSessionOrigin final : public Component {
    VISTEL_COMPONENT(ARSessionOrigin)
public:
    void Fields(FieldVisitor& v) override;

    Ref<Camera> camera;
    Ref<Transform> trackablesParent;

    Transform* TrackablesParent() const;
    Pose SessionToWorld(const Pose& p) const;
    Pose WorldToSession(const Pose& p) const;
    Ray WorldToSession(const Ray& r) const;

    // The origin enabled last, or none.
    static ARSessionOrigin* current();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace vistel
