#pragma once
// An AR session without a phone: tracking of a described room (simulated_room.h) that
// behaves as a phone's does.
//
// - The device camera stands where the room, a script or the window keys put it; a
//   move may take some seconds (real time), along a straight line and the shorter arc.
// - Planes: the floor, every surface and (with vertical detection) every wall are
//   found `planeAfter` seconds of tracking after plane detection was switched on, and
//   only while it stays on; switching it off restarts that wait. Planes once found
//   stay until the session is reset.
// - Marker images are tracked while image tracking is on, the name is in the image
//   library (or the library is empty), and the picture is in view: its centre inside
//   the camera's view, facing the camera, near enough to cover 4 % of the view's
//   height. Out of view it is lost, and found again (with a new id) when back.
// - Anchors stay where they were made; making one needs a tracking camera.
// - Point clouds: while switched on and tracking, one cloud of floor points in view.
// - Raycasts meet the detected planes (inside their rectangle: PlaneWithinPolygon,
//   which is also their bounds; outside: PlaneWithinInfinity) and the tracked images;
//   a hit's pose has +y along the surface normal and +z towards the camera.
// - Tracking lost (SetTrackingLost): the camera pose stays as it was, images are
//   lost, planes and anchors stay (Limited), raycasts meet nothing and anchors
//   cannot be made; found again, the camera jumps to where the device is. The camera
//   image always shows what the device looks at, as a phone's camera stays live.
// - Availability: only a Supported device tracks or shows a camera image. NeedsInstall
//   becomes Supported once the install was requested (the install completes at once).
// Main thread only.

#include "platform/ar/ar_provider.h"
#include "platform/ar/simulated_room.h"

namespace vistel {

class SimulatedArProvider final : public ArProvider {
public:
    SimulatedArProvider();
    explicit SimulatedArProvider(SimRoom room);
    ~SimulatedArProvider() override;

    // ---- the simulation's controls (scripts, window keys, tests)
    // A new room: tracking starts again from nothing, the camera goes to the room's start.
    void SetRoom(SimRoom room);
    const SimRoom& room() const { return m_room; }
    // Moves the device camera to the pose, over `seconds` of real time (0: at once).
    void SetCameraPose(const Pose& pose, double seconds = 0);
    // Moves the device camera as a person walking with the phone does: `forward` and
    // `right` metres over the ground along the way the camera faces, then turns it by
    // `yaw` and tilts it by `pitch` degrees (the tilt stays within ±85°). At once.
    void Walk(float forward, float right, float yaw, float pitch);
    // True while a timed camera move has not arrived.
    bool cameraMoving() const { return m_move.active; }
    // The device's own pose (where the camera is, even while tracking is lost).
    Pose devicePose() const { return m_device; }
    void SetPlaneDelay(double seconds);
    double planeDelay() const { return m_room.planeAfter; }
    // Puts the marker NAME on the floor plane at (x, y, z), turned by yaw, taking the
    // room's picture of that name (or moves it there when it exists).
    void PlaceMarker(const std::string& name, Vec3 position, float yaw);
    // Takes the marker away; false when there is none of that name.
    bool RemoveMarker(const std::string& name);
    void SetTrackingLost(bool lost);
    bool trackingLost() const { return m_lost; }
    void SetAvailability(ArAvailability a);
    ArAvailability availability() const { return m_availability; }

    // ---- ArProvider
    ArAvailability CheckAvailability() override { return m_availability; }
    Result<std::string> RequestInstall() override;
    void Reset() override;
    void Pause(bool paused) override;
    void Configure(const ArFeatures& features) override;
    void Update(double realTime, const ArCameraIntrinsics& camera) override;
    TrackingState cameraTracking() const override { return m_tracking; }
    Pose cameraPose() const override { return m_camera; }
    const std::vector<ArPlaneData>& planes() const override { return m_planes; }
    const std::vector<ArImageData>& images() const override { return m_images; }
    const std::vector<ArAnchorData>& anchors() const override { return m_anchors; }
    const std::vector<ArPointCloudData>& pointClouds() const override { return m_clouds; }
    std::optional<TrackableId> AddAnchor(const Pose& pose) override;
    void RemoveAnchor(TrackableId id) override;
    void Raycast(const Ray& ray, uint32_t mask, std::vector<ArRaycastHit>& hits) const override;
    bool DrawCameraImage(const ArCameraIntrinsics& camera, Texture2D& target) override;
    uint64_t cameraImageVersion() const override { return m_imageVersion; }

    // Whether the picture of `marker` would be tracked from the current camera pose.
    bool InView(const SimMarker& marker) const;

private:
    struct Move {
        bool active = false;
        Pose from, to;
        double start = -1, seconds = 0;
    };
    void DetectPlanes();
    void TrackImages();
    void UpdatePointCloud();
    void Changed() { ++m_imageVersion; }

    SimRoom m_room;
    ArAvailability m_availability = ArAvailability::Supported;
    ArFeatures m_features;
    bool m_paused = false;
    bool m_lost = false;
    TrackingState m_tracking = TrackingState::None;
    Pose m_device, m_camera;
    Move m_move;
    ArCameraIntrinsics m_intrinsics;
    double m_now = 0;
    bool m_hasTime = false;
    double m_scanTime = 0;
    bool m_planesFound = false;
    TrackableId m_nextId = 1;
    std::vector<ArPlaneData> m_planes;
    std::vector<ArImageData> m_images;
    std::vector<ArAnchorData> m_anchors;
    std::vector<ArPointCloudData> m_clouds;
    std::vector<Vec3> m_floorPoints;  // candidates for the point cloud
    bool m_scanning = false;          // plane detection was on and tracking at the last update
    uint64_t m_imageVersion = 1;
};

}  // namespace vistel
