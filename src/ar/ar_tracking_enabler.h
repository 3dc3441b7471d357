#pragma once
// The switchboard of the AR session: presets that switch the rig's five tracking
// managers together (everything, marker images only, nothing), a session reset, one
// switch per manager and anchor creation. The references are class-wide, filled by the
// most recently created enabler from its own object and its descendants; any of them
// may be empty (the rig decides which managers exist) and every operation skips what
// is missing. Main thread only.
//
// This header is shared by every subsystem: platform includes and forward
// declarations only.

#include "platform/ar/ar_types.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class ARAnchor;
class ARAnchorManager;
class ARPlaneManager;
class ARPointCloudManager;
class ARRaycastManager;
class ARRaycastReferencePoint;
class ARSession;
class ARSessionOrigin;
class ARTrackedImageManager;

class ARTrackingEnabler : public Component {
    VISTEL_COMPONENT(ARTrackingEnabler)
public:
    // ---- class-wide references, in declaration order
    static Ref<ARSession> session;
    static Ref<ARSessionOrigin> sessionOrigin;
    static Ref<ARTrackedImageManager> trackedImageManager;
    static Ref<ARPointCloudManager> pointCloudManager;
    static Ref<ARPlaneManager> planeManager;
    static Ref<ARAnchorManager> anchorManager;
    static Ref<ARRaycastManager> raycastManager;
    static Ref<ARRaycastReferencePoint> raycastReferencePoint;

    // Each preset resets the session first, so tracking starts again from nothing.
    static void StartAll();
    static void StartImageOnly();
    static void DisableAll();
    static void ResetSession();
    // Switching one off also switches off the objects of the trackables it holds
    // (anchors' elements are ignored as well); switching on turns nothing back on.
    static void EnableTrackedImageManager(bool enable);
    static void EnablePointCloudManager(bool enable);
    static void EnablePlaneManager(bool enable);
    static void EnableAnchorManager(bool enable);
    // The raycast manager and the placement component together.
    static void EnableRaycastManager(bool enable);
    // A new anchor at the world pose, or none.
    static ARAnchor* GetAnchor(const Pose& pose);

    static void ResetStatics();

protected:
    void Awake() override;
};

}  // namespace vistel
