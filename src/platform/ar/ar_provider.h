#pragma once
// The seam between the AR session components (ar_session.h, ar_managers.h) and the
// device's AR framework. The components own the scene side (objects made from the
// rig's templates, poses in scene space); a provider owns tracking, in session space:
// where the device camera is, which planes, marker images and anchors it knows, and
// what a ray from the camera meets. One provider serves the process (ArDevice).
//
// On an Android phone a host implements it with ARCore (com.google.ar.core):
//   CheckAvailability   ArCoreApk.getInstance().checkAvailability(activity):
//                       SUPPORTED_INSTALLED → Supported, SUPPORTED_NOT_INSTALLED and
//                       SUPPORTED_APK_TOO_OLD → NeedsInstall, UNSUPPORTED_DEVICE_NOT_CAPABLE
//                       → Unsupported (UNKNOWN_* is asked again later).
//   RequestInstall      ArCoreApk.getInstance().requestInstall(activity, true), with the
//                       activity read from the static field currentActivity of the
//                       host's player activity class; the InstallStatus name
//                       ("INSTALLED", "INSTALL_REQUESTED") or the exception's text
//                       (UnavailableDeviceNotCompatibleException, UnavailableUserDeclinedInstallationException).
//   Reset               Session.close() and a new Session(activity), configured as before.
//   Pause               Session.pause() / Session.resume().
//   Configure           Config.setPlaneFindingMode (DISABLED, HORIZONTAL, VERTICAL,
//                       HORIZONTAL_AND_VERTICAL), Config.setAugmentedImageDatabase (the
//                       images by name; empty when image tracking is off), then
//                       Session.configure(config). Point clouds are always computed;
//                       the flag only says whether they are read.
//   Update              Session.update() → Frame; Frame.getCamera().getPose() and
//                       getTrackingState(); Session.getAllTrackables(Plane.class) with
//                       getCenterPose(), getExtentX/Z(), getPolygon(), getType(),
//                       getSubsumedBy() (subsumed planes are left out);
//                       Frame.getUpdatedTrackables(AugmentedImage.class) with getName(),
//                       getCenterPose(), getExtentX/Z() and getTrackingMethod()
//                       (FULL_TRACKING only: an image out of view counts as lost);
//                       Frame.acquirePointCloud(); Session.getAllAnchors().
//   AddAnchor           Session.createAnchor(pose) (NotTrackingException → none).
//   RemoveAnchor        Anchor.detach().
//   Raycast             Frame.hitTest(origin, 0, direction, 0), nearest first, with
//                       Plane.isPoseInPolygon / isPoseInExtents telling the plane kinds.
//   DrawCameraImage     the camera texture of Session.setCameraTextureName, drawn by the
//                       host behind the scene; the simulated provider draws its room.
// Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "platform/ar/ar_types.h"
#include "platform/core/result.h"
#include "platform/render/ray.h"

namespace vistel {

class Texture2D;

enum class PlaneAlignment { HorizontalUp, HorizontalDown, Vertical };

// Which planes plane detection looks for (a bit mask).
enum PlaneDetectionMode : uint32_t {
    kPlaneDetectionNone = 0,
    kPlaneDetectionHorizontal = 1,
    kPlaneDetectionVertical = 2
};

struct ArPlaneData {
    TrackableId id = 0;
    Pose pose;        // centre; +y is the plane's normal
    Vec2 size{0, 0};  // full extents along the plane's x and z
    PlaneAlignment alignment = PlaneAlignment::HorizontalUp;
    TrackingState state = TrackingState::Tracking;
};

struct ArImageData {
    TrackableId id = 0;
    std::string name;  // the reference image's name
    Pose pose;         // centre; +y out of the picture, +z towards its bottom edge
    Vec2 size{0, 0};   // width and height in metres
    TrackingState state = TrackingState::Tracking;
};

struct ArAnchorData {
    TrackableId id = 0;
    Pose pose;
    TrackingState state = TrackingState::Tracking;
};

struct ArPointCloudData {
    TrackableId id = 0;
    std::vector<Vec3> points;
    TrackingState state = TrackingState::Tracking;
};

// What the session is asked to track, from the managers that are switched on.
struct ArFeatures {
    uint32_t planeDetection = kPlaneDetectionNone;
    bool imageTracking = false;
    std::vector<std::string> imageLibrary;  // names to track; empty: every image the device knows
    bool pointCloud = false;
    bool operator==(const ArFeatures&) const = default;
};

// The projection the scene's AR camera draws with, which the camera image matches.
struct ArCameraIntrinsics {
    float fieldOfView = 60;  // vertical, degrees
    float aspect = 9.0f / 16.0f;
    bool operator==(const ArCameraIntrinsics&) const = default;
};

class ArProvider {
public:
    virtual ~ArProvider() = default;

    virtual ArAvailability CheckAvailability() = 0;
    // The install status text, or the failure's text.
    virtual Result<std::string> RequestInstall() = 0;

    // Drops every plane, image, point cloud and anchor; tracking starts from nothing.
    virtual void Reset() = 0;
    virtual void Pause(bool paused) = 0;
    virtual void Configure(const ArFeatures& features) = 0;
    // One frame of tracking at `realTime` (seconds of real time, never decreasing).
    virtual void Update(double realTime, const ArCameraIntrinsics& camera) = 0;

    virtual TrackingState cameraTracking() const = 0;
    virtual Pose cameraPose() const = 0;
    virtual const std::vector<ArPlaneData>& planes() const = 0;
    virtual const std::vector<ArImageData>& images() const = 0;
    virtual const std::vector<ArAnchorData>& anchors() const = 0;
    virtual const std::vector<ArPointCloudData>& pointClouds() const = 0;

    // A new anchor at the pose, or none when the camera is not tracking.
    virtual std::optional<TrackableId> AddAnchor(const Pose& pose) = 0;
    virtual void RemoveAnchor(TrackableId id) = 0;

    // Appends what the ray meets among the kinds of `mask`, nearest first; nothing
    // while the camera is not tracking.
    virtual void Raycast(const Ray& ray, uint32_t mask, std::vector<ArRaycastHit>& hits) const = 0;

    // Fills `target` with the camera image for the current camera pose, drawn with
    // `camera`'s projection; false when there is no image (AR not running).
    virtual bool DrawCameraImage(const ArCameraIntrinsics& camera, Texture2D& target) = 0;
    // Changes whenever the camera image would look different.
    virtual uint64_t cameraImageVersion() const = 0;
};

}  // namespace vistel
