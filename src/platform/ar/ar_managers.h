#pragma once
// The AR managers of a rig: each one's enabled flag switches one part of tracking on
// or off, and the first four hold the trackables of their kind as scene objects.
//
// - While a manager is enabled, the session (ar_session.h) syncs it every frame: a
//   trackable the session found gets an object, a copy of `trackablePrefab` (or an
//   empty object) under the session origin's trackables parent, named after it
//   ("Plane 3", "Anchor 7", "Point cloud 2", a marker image by its name), with the
//   trackable's component (ar_trackables.h); a tracked one is kept on its pose; a lost
//   one has its object destroyed (at the end of that frame phase).
// - A disabled manager is not synced: its objects keep their last pose, and the
//   session does not track that kind (no plane detection, image tracking or point
//   clouds); what the session dropped meanwhile is removed when it is enabled again.
// - An object destroyed by someone else stays gone: the manager does not make it again
//   for the same trackable (an anchor's destruction also removes the anchor).
// Main thread only.

#include <string>
#include <vector>

#include "platform/ar/ar_trackables.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace vistel {

class ArProvider;
class ARSessionOrigin;

class ARTrackableManager : public Component {
public:
    void Fields(FieldVisitor& v) override;

    // The rig's template for new trackables' objects; none: an empty object.
    Ref<Object> trackablePrefab;

    // The trackables held now (found, not yet lost, objects not destroyed), in the
    // order they were found.
    std::vector<ARTrackable*> trackables() const;
    size_t trackableCount() const;

    // Managers that are enabled on active objects, in the order they were enabled.
    static const std::vector<ARTrackableManager*>& enabledManagers();

    // Brings the objects in line with the session (the session calls it every frame).
    virtual void Sync(ArProvider& provider) = 0;

protected:
    void OnEnable() override;
    void OnDisable() override;

    struct Entry {
        TrackableId id = 0;
        Ref<ARTrackable> trackable;
    };
    // The session origin this manager places its objects under.
    ARSessionOrigin* origin() const;
    // A new object for trackable `id` with component T, placed at the session pose.
    template <class T>
    T* Spawn(TrackableId id, const std::string& name, const Pose& sessionPose, TrackingState state);
    void Place(ARTrackable& t, const Pose& sessionPose, TrackingState state) const;
    // Destroys the objects of entries whose trackable `keep` says is gone.
    template <class Pred>
    void DropLost(Pred isGone);
    Entry* Find(TrackableId id);

    std::vector<Entry> m_entries;

private:
    friend class ARTrackable;
    virtual void OnTrackableDestroyed(ARTrackable& t) {}
};

class ARPlaneManager final : public ARTrackableManager {
    VISTEL_COMPONENT(ARPlaneManager)
public:
    void Fields(FieldVisitor& v) override;
    // Which planes detection looks for (PlaneDetectionMode bits).
    uint32_t requestedDetectionMode = kPlaneDetectionHorizontal | kPlaneDetectionVertical;
    void Sync(ArProvider& provider) override;
};

class ARTrackedImageManager final : public ARTrackableManager {
    VISTEL_COMPONENT(ARTrackedImageManager)
public:
    void Fields(FieldVisitor& v) override;
    // The names of the marker images to track; empty: every image the device knows.
    std::vector<std::string> referenceLibrary;
    void Sync(ArProvider& provider) override;
};

class ARPointCloudManager final : public ARTrackableManager {
    VISTEL_COMPONENT(ARPointCloudManager)
public:
    void Sync(ArProvider& provider) override;
};

class ARAnchorManager final : public ARTrackableManager {
    VISTEL_COMPONENT(ARAnchorManager)
public:
    // A new anchor at the world pose, with its object; none when the manager is not
    // enabled or the session cannot make one (the camera is not tracking).
    ARAnchor* AddAnchor(const Pose& worldPose);
    void Sync(ArProvider& provider) override;

private:
    void OnTrackableDestroyed(ARTrackable& t) override;
};

// Casts rays from screen points against what the session tracks.
class ARRaycastManager final : public Component {
    VISTEL_COMPONENT(ARRaycastManager)
public:
    // Clears `hits`, then fills it with what a ray from the AR camera through the screen
    // point (pixels from the lower left) meets among the kinds of `mask`, nearest first,
    // with world poses. False when nothing is met or the manager is not enabled.
    bool Raycast(Vec2 screenPoint, std::vector<ArRaycastHit>& hits, uint32_t mask = kAllTrackables) const;
};

}  // namespace vistel
