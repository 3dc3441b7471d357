#pragma once
// One thing the product can follow in the AR view: the element on a ground-plane
// anchor's object or on a tracked marker image's object. Its companion
// ARTrackableEventHandler marks it tracked while the trackable's object exists; the
// class-wide registry TrackedElements holds every living element in creation order,
// and the follower (ARTrackedFollow) picks from it. Main thread only.
//
// This header is shared by every subsystem: platform includes and forward
// declarations only.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class Transform;

// Where a follower puts what it follows while nothing is tracked: far out of sight
// straight up, unturned.
inline constexpr Vec3 kARParkPosition{0, 20000, 0};

class ARTrackedElement : public Component {
    VISTEL_COMPONENT(ARTrackedElement)
public:
    // ---- class-wide: every living element, in order of creation
    static std::vector<ARTrackedElement*> TrackedElements;

    // ---- fields, in declaration order
    bool tracked = false;
    bool ignore = false;
    bool groundPlaneElement = false;
    bool allowScaleRotate = true;
    bool allowSecondaryScaleRotate = true;
    float extraScale = 1;
    Ref<Transform> target;
    Ref<Transform> secondaryTarget;

    void Fields(FieldVisitor& v) override;

    // Tracked by its handler, not ignored, and its object active in the scene.
    bool Tracked() const;
    void SetTracked(bool value) { tracked = value; }
    bool Ignore() const { return ignore; }
    // Logs "ARTrackedElement:" + name + " : ignored" or " : active".
    void SetIgnore(bool value);
    // The negative answer of the switch question.
    void Ignored() { SetIgnore(true); }
    // Enables or disables every renderer on the object and its active descendants.
    void ToggleActive(bool enabled);

    // Every element: not ignored (silently), object on, renderers off.
    static void Restart();
    // From the last element to the first: each one not Tracked leaves the registry and
    // its object is destroyed.
    static void DeleteUntracked();
    static void ResetStatics();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace vistel
