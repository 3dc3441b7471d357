/*
 * Tracks an imaginary device through a described room and answers the AR session's queries from
 * the result. The control calls change the room, the device pose or a flag; Update then derives
 * the tracking state, camera pose, planes, images and point cloud, which the getters and Raycast
 * read. Two poses are kept apart: m_device is where the device stands, m_camera is what the
 * session is told, and Update lets it follow only while tracking. All kinds of trackable draw
 * their ids from one counter that Reset leaves alone, so old ids do not come back.
 */
#include "platform/ar/simulated_ar_provider.h"

#include <algorithm>
#include <cmath>

#include "platform/ar/simulated_camera_image.h"
#include "platform/media/texture.h"

namespace vistel {

namespace {

constexpr double kMaxStep = 0.25;  // seconds of tracking one update counts at most
constexpr float kDegToRad = 0.017453292519943295f;
// A picture is recognised while it covers this share of the view's height.
constexpr float kMinImageShare = 0.04f;
constexpr size_t kCloudPoints = 64;

// Clamping t makes a late frame stop at b instead of overshooting it.
Pose Lerp(const Pose& a, const Pose& b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.position + (b.position - a.position) * t, math::Slerp(a.rotation, b.rotation, t)};
}

// The pose of a hit: +y along the normal, +z along the surface towards where the ray came from.
Quat HitRotation(Vec3 normal, Vec3 rayDir, const Quat& fallback) {
    Vec3 back = -rayDir;
    // Removes the part of the way back that points along the normal. A ray (0, -0.6, 0.8) onto a
    // floor gives back (0, 0.6, -0.8) and z (0, 0, -0.8), which is normalised below.
    Vec3 z = back - normal * glm::dot(back, normal);
    // A ray straight down the normal leaves no direction along the surface to normalise, so the
    // surface's own rotation is used.
    if (glm::length(z) < 1e-4f) return fallback;
    return math::LookRotation(glm::normalize(z), normal);
}

void FillPatterns(SimRoom& room) {
    // Only markers without a picture get a pattern; one that came with the room is kept.
    for (auto& m : room.markers)
        if (!m.texture) m.texture = MakeMarkerPattern(m.name);
}

}  // namespace

SimulatedArProvider::SimulatedArProvider() : SimulatedArProvider(SimRoom::Default()) {}

SimulatedArProvider::SimulatedArProvider(SimRoom room) { SetRoom(std::move(room)); }

SimulatedArProvider::~SimulatedArProvider() = default;

void SimulatedArProvider::SetRoom(SimRoom room) {
    m_room = std::move(room);
    FillPatterns(m_room);
    m_device = m_camera = m_room.camera;
    // A move still running would otherwise pull the device back onto its old path at the next
    // Update.
    m_move = {};
    // Candidate feature points: a jittered grid over the floor.
    m_floorPoints.clear();
    const SimFloor& f = m_room.floor;
    for (int i = 0; i < 24; ++i) {
        for (int j = 0; j < 24; ++j) {
            // The hash depends on i and j alone, so the same floor gives the same points each
            // time. The products are taken in int: 23 * 73856093 still fits, but an index of 30
            // would overflow before the cast.
            uint32_t h = uint32_t(i * 73856093) ^ uint32_t(j * 19349663);
            float jx = float(h & 0xff) / 255.0f, jz = float((h >> 8) & 0xff) / 255.0f;
            // Each point stays in its own cell of the 24 by 24 grid, since the jitter runs from 0
            // to 1. For i = j = 0 the hash is 0 and the point is the floor's corner, centre minus
            // half the size.
            m_floorPoints.push_back({f.center.x + (float(i) + jx) / 24.0f * f.size.x - f.size.x * 0.5f, f.height,
                                     f.center.y + (float(j) + jz) / 24.0f * f.size.y - f.size.y * 0.5f});
        }
    }
    Reset();
    Changed();
}

void SimulatedArProvider::SetCameraPose(const Pose& pose, double seconds) {
    if (seconds <= 0) {
        m_move = {};
        m_device = pose;
        // The reported pose follows without waiting for Update, except while tracking is lost,
        // when it has to stand still.
        if (!m_lost) m_camera = pose;
        Changed();
        return;
    }
    // The start of -1 means "not begun": the clock is known only in Update, which stamps it.
    // Starting from m_device lets a new move take over smoothly from one still under way.
    m_move = {true, m_device, pose, -1, seconds};
}

void SimulatedArProvider::Walk(float forward, float right, float yaw, float pitch) {
    constexpr float kRadToDeg = 57.29577951308232f;
    Vec3 f = m_device.forward();
    // Heading 0 looks along +z and 90 along +x.
    float heading = std::atan2(f.x, f.z) * kRadToDeg;
    float tilt = std::asin(std::clamp(f.y, -1.0f, 1.0f)) * kRadToDeg;
    float h = heading * kDegToRad;
    // Both directions are level, so walking with a tilted camera does not change its height. At
    // heading 90, ahead is (1, 0, 0) and side is (0, 0, -1).
    Vec3 ahead(std::sin(h), 0, std::cos(h)), side(std::cos(h), 0, -std::sin(h));
    Pose to{m_device.position + ahead * forward + side * right,
            CameraRotation(heading + yaw, std::clamp(tilt + pitch, -85.0f, 85.0f))};
    SetCameraPose(to);
}

// The new delay is compared with the scan time already gathered, so shortening it can bring the
// planes at the next tracked update. Planes already found are not affected.
void SimulatedArProvider::SetPlaneDelay(double seconds) { m_room.planeAfter = std::max(0.0, seconds); }

void SimulatedArProvider::PlaceMarker(const std::string& name, Vec3 position, float yaw) {
    SimMarker* m = m_room.FindMarker(name);
    if (!m) {
        // The size of 0.2 by 0.2 holds only when the room has no picture of this name.
        SimMarker added{name, position, yaw, 0, {0.2f, 0.2f}, nullptr};
        if (const SimPicture* pic = m_room.FindPicture(name)) {
            added.size = pic->size;
            added.texture = pic->texture;
        }
        if (!added.texture) added.texture = MakeMarkerPattern(name);
        m_room.markers.push_back(std::move(added));
    } else {
        // An existing marker keeps its size and picture; a pitch given by the room is dropped.
        m->position = position;
        m->yaw = yaw;
        m->pitch = 0;
    }
    Changed();
}

bool SimulatedArProvider::RemoveMarker(const std::string& name) {
    auto it =
        std::find_if(m_room.markers.begin(), m_room.markers.end(), [&](const SimMarker& m) { return m.name == name; });
    if (it == m_room.markers.end()) return false;
    // The tracked image of that name stays in m_images until the next Update, where TrackImages no
    // longer finds its marker.
    m_room.markers.erase(it);
    Changed();
    return true;
}

// Takes effect at the next Update. The image version stays, because the camera image is drawn from
// m_device, which this does not touch.
void SimulatedArProvider::SetTrackingLost(bool lost) { m_lost = lost; }

void SimulatedArProvider::SetAvailability(ArAvailability a) {
    m_availability = a;
    Changed();
}

Result<std::string> SimulatedArProvider::RequestInstall() {
    switch (m_availability) {
        case ArAvailability::Supported: return std::string("INSTALLED");
        case ArAvailability::NeedsInstall:
            // The state changes before returning, so a second request answers INSTALLED.
            SetAvailability(ArAvailability::Supported);
            return std::string("INSTALL_REQUESTED");
        case ArAvailability::Unsupported: break;
    }
    return Fail("com.google.ar.core.exceptions.UnavailableDeviceNotCompatibleException");
}

// Forgets what was tracked but keeps the room, the device pose, the features and the lost flag.
// With m_planesFound cleared, the planes are found anew after a full wait.
void SimulatedArProvider::Reset() {
    m_planes.clear();
    m_images.clear();
    m_anchors.clear();
    m_clouds.clear();
    m_scanTime = 0;
    m_scanning = false;
    m_planesFound = false;
}

void SimulatedArProvider::Pause(bool paused) {
    m_paused = paused;
    // Needed on resuming too, because Update goes on setting the clock during a pause.
    m_hasTime = false;  // a pause does not count as time tracked
}

void SimulatedArProvider::Configure(const ArFeatures& features) {
    // Only the wait restarts; planes already found stay, and m_planesFound keeps them from being
    // added again.
    if (features.planeDetection == kPlaneDetectionNone) m_scanTime = 0;
    m_features = features;
}

void SimulatedArProvider::Update(double realTime, const ArCameraIntrinsics& camera) {
    // The first update after a start or pause counts nothing, a clock running backwards counts 0,
    // and a gap of 2 s counts as 0.25 s.
    double dt = m_hasTime ? std::clamp(realTime - m_now, 0.0, kMaxStep) : 0.0;
    m_now = realTime;
    m_hasTime = true;
    if (!(camera == m_intrinsics)) {
        m_intrinsics = camera;
        Changed();
    }
    if (m_move.active) {
        if (m_move.start < 0) m_move.start = realTime;
        // A 4 s move stamped at 10.0 has t = 0.25 at 11.0. It uses the real time, not the capped
        // dt, so a stall does not lengthen it.
        double t = (realTime - m_move.start) / m_move.seconds;
        m_device = Lerp(m_move.from, m_move.to, float(t));
        if (t >= 1) {
            m_device = m_move.to;
            m_move.active = false;
        }
        Changed();  // the camera image shows where the device looks
    }
    // Comes after the move, so a timed move goes on during a pause while the tracking results stay
    // frozen.
    if (m_paused) return;
    if (m_availability != ArAvailability::Supported) {
        m_tracking = TrackingState::None;
        m_images.clear();
        m_clouds.clear();
        return;
    }
    m_tracking = m_lost ? TrackingState::Limited : TrackingState::Tracking;
    const bool tracking = m_tracking == TrackingState::Tracking;
    if (tracking) m_camera = m_device;
    // Plane detection counts the time tracked since it was switched on.
    if (m_features.planeDetection != kPlaneDetectionNone && tracking) {
        // The update that starts scanning adds nothing, as its dt lies before the start. With
        // planeAfter 1 and updates 0.25 s apart, the planes come at the fifth.
        if (m_scanning) m_scanTime += dt;
        m_scanning = true;
        if (!m_planesFound && m_scanTime >= m_room.planeAfter) DetectPlanes();
    } else {
        // Losing tracking only interrupts the wait; the time gathered so far is kept.
        m_scanning = false;
    }
    const TrackingState held = tracking ? TrackingState::Tracking : TrackingState::Limited;
    // Runs after DetectPlanes, so new planes get their state in the same update.
    for (auto& p : m_planes) p.state = held;
    for (auto& a : m_anchors) a.state = held;
    // Both calls test against m_camera and m_tracking, so they must follow the lines that set
    // them.
    TrackImages();
    UpdatePointCloud();
}

void SimulatedArProvider::DetectPlanes() {
    m_planesFound = true;
    const uint32_t mode = m_features.planeDetection;
    if (mode & kPlaneDetectionHorizontal) {
        const SimFloor& f = m_room.floor;
        // Every plane has its normal along local +y, size.x along local x and size.y along local
        // z. Raycast relies on this for its inside test.
        m_planes.push_back(
            {m_nextId++, {{f.center.x, f.height, f.center.y}, kIdentity}, f.size, PlaneAlignment::HorizontalUp});
        for (auto& s : m_room.surfaces)
            m_planes.push_back(
                {m_nextId++, {s.center, math::AngleAxis(s.yaw, kUp)}, s.size, PlaneAlignment::HorizontalUp});
    }
    if (mode & kPlaneDetectionVertical) {
        for (auto& w : m_room.walls) {
            Vec2 d = w.to - w.from;
            float len = glm::length(d);
            // A wall without length has no direction, and the divisions by len below would fail.
            if (len < 1e-4f) continue;
            Vec2 n(-d.y / len, d.x / len);
            Vec2 mid = w.from + d * 0.5f;
            // Turns the normal towards the floor's centre. A wall from (-2, 3) to (2, 3) gives n =
            // (0, 1); with the centre at (0, 0) the dot product is -3, so n becomes (0, -1).
            if (glm::dot(n, m_room.floor.center - mid) < 0) n = -n;
            // Local +z points up the wall, which is why its height is the second component of the
            // size.
            Pose pose{{mid.x, m_room.floor.height + w.height * 0.5f, mid.y}, math::LookRotation(kUp, {n.x, 0, n.y})};
            m_planes.push_back({m_nextId++, pose, {len, w.height}, PlaneAlignment::Vertical});
        }
    }
}

bool SimulatedArProvider::InView(const SimMarker& marker) const {
    const Pose pose = marker.pose();
    Vec3 v = pose.position - m_camera.position;
    float depth = glm::dot(v, m_camera.forward());
    // Rejects markers behind or almost at the camera before depth is used as a divisor.
    if (depth <= 0.05f) return false;
    float tanHalf = std::tan(m_intrinsics.fieldOfView * 0.5f * kDegToRad);
    // x and y are scaled so that the view's edges lie at -1 and 1. Only the marker's centre is
    // tested, so a picture partly cut off can still count.
    float x = glm::dot(v, m_camera.right()) / (depth * tanHalf * m_intrinsics.aspect);
    float y = glm::dot(v, m_camera.up()) / (depth * tanHalf);
    if (std::abs(x) > 1 || std::abs(y) > 1) return false;
    // Facing the camera, and large enough in the view to be recognised.
    if (glm::dot(pose.up(), -glm::normalize(v)) < 0.2f) return false;
    // The larger side against the view's height at that depth. With a 60 degree field of view, a
    // 0.2 m marker covers about 0.087 at 2 m and drops below the limit beyond about 4.3 m.
    float share = std::max(marker.size.x, marker.size.y) / (2 * depth * tanHalf);
    return share >= kMinImageShare;
}

void SimulatedArProvider::TrackImages() {
    if (!m_features.imageTracking || m_tracking != TrackingState::Tracking) {
        m_images.clear();
        return;
    }
    const auto& library = m_features.imageLibrary;
    // Lost first, then found or moved, keeping the order in which images were found.
    std::erase_if(m_images, [&](const ArImageData& img) {
        SimMarker* m = m_room.FindMarker(img.name);
        bool known = library.empty() || std::find(library.begin(), library.end(), img.name) != library.end();
        return !m || !known || !InView(*m);
    });
    for (auto& m : m_room.markers) {
        bool known = library.empty() || std::find(library.begin(), library.end(), m.name) != library.end();
        if (!known || !InView(m)) continue;
        auto it =
            std::find_if(m_images.begin(), m_images.end(), [&](const ArImageData& i) { return i.name == m.name; });
        // An image that stayed in view keeps its id and only has its pose refreshed, even when its
        // marker was moved.
        if (it == m_images.end()) m_images.push_back({m_nextId++, m.name, m.pose(), m.size});
        else it->pose = m.pose();
    }
}

void SimulatedArProvider::UpdatePointCloud() {
    if (!m_features.pointCloud || m_tracking != TrackingState::Tracking) {
        m_clouds.clear();
        return;
    }
    // The cloud keeps its id while tracking goes on; only its points are replaced.
    if (m_clouds.empty()) m_clouds.push_back({m_nextId++, {}});
    auto& points = m_clouds.front().points;
    points.clear();
    const float tanHalf = std::tan(m_intrinsics.fieldOfView * 0.5f * kDegToRad);
    const Vec3 f = m_camera.forward(), r = m_camera.right(), u = m_camera.up();
    for (const Vec3& p : m_floorPoints) {
        Vec3 v = p - m_camera.position;
        float depth = glm::dot(v, f);
        if (depth <= 0.1f || depth > 6) continue;
        // The same view test as in InView, multiplied out instead of divided.
        if (std::abs(glm::dot(v, r)) > depth * tanHalf * m_intrinsics.aspect ||
            std::abs(glm::dot(v, u)) > depth * tanHalf)
            continue;
        points.push_back(p);
        // Points are taken in grid order, so a full cloud holds the first 64 in view, not the
        // nearest.
        if (points.size() == kCloudPoints) break;
    }
}

std::optional<TrackableId> SimulatedArProvider::AddAnchor(const Pose& pose) {
    // This is the state of the last Update, so no anchor can be made before the first one.
    if (m_tracking != TrackingState::Tracking) return std::nullopt;
    m_anchors.push_back({m_nextId, pose, TrackingState::Tracking});
    return m_nextId++;
}

void SimulatedArProvider::RemoveAnchor(TrackableId id) {
    std::erase_if(m_anchors, [id](const ArAnchorData& a) { return a.id == id; });
}

void SimulatedArProvider::Raycast(const Ray& ray, uint32_t mask, std::vector<ArRaycastHit>& hits) const {
    if (m_tracking != TrackingState::Tracking) return;
    // Hits are appended; those already in the caller's vector keep their place, and only the new
    // ones are sorted.
    const size_t first = hits.size();
    // Returns how far along the ray the surface is met, or -1 for a miss. The value is in lengths
    // of ray.direction, so it is a distance in metres when that is a unit vector.
    auto meet = [&](const Pose& pose, Vec3& point, Vec3& local) {
        Vec3 n = pose.up();
        float denom = glm::dot(ray.direction, n);
        if (denom > -1e-6f) return -1.0f;  // parallel, or from behind the surface
        float t = glm::dot(pose.position - ray.origin, n) / denom;
        if (t <= 0) return -1.0f;
        point = ray.GetPoint(t);
        local = pose.InverseTransformPoint(point);
        return t;
    };
    if (mask & (kPlaneWithinPolygon | kPlaneWithinBounds | kPlaneWithinInfinity)) {
        for (const auto& plane : m_planes) {
            Vec3 point, local;
            float t = meet(plane.pose, point, local);
            if (t < 0) continue;
            // A simulated plane's boundary is its rectangle, so polygon and bounds agree.
            bool inside = std::abs(local.x) <= plane.size.x * 0.5f && std::abs(local.z) <= plane.size.y * 0.5f;
            // A plane gives at most one hit, of the narrowest kind the mask asks for. With mask 5,
            // a point inside reports kPlaneWithinPolygon and one outside kPlaneWithinInfinity.
            TrackableType type = kTrackableNone;
            if (inside && (mask & kPlaneWithinPolygon)) type = kPlaneWithinPolygon;
            else if (inside && (mask & kPlaneWithinBounds)) type = kPlaneWithinBounds;
            else if (mask & kPlaneWithinInfinity) type = kPlaneWithinInfinity;
            if (type == kTrackableNone) continue;
            Pose pose{point, HitRotation(plane.pose.up(), ray.direction, plane.pose.rotation)};
            hits.push_back({pose, type, t, plane.id});
        }
    }
    if (mask & kTrackedImage) {
        for (const auto& img : m_images) {
            Vec3 point, local;
            float t = meet(img.pose, point, local);
            if (t < 0 || std::abs(local.x) > img.size.x * 0.5f || std::abs(local.z) > img.size.y * 0.5f) continue;
            hits.push_back(
                {{point, HitRotation(img.pose.up(), ray.direction, img.pose.rotation)}, kTrackedImage, t, img.id});
        }
    }
    // Stable, so at equal distance a plane stays ahead of an image lying on it.
    std::stable_sort(hits.begin() + std::ptrdiff_t(first), hits.end(),
                     [](const ArRaycastHit& a, const ArRaycastHit& b) { return a.distance < b.distance; });
}

bool SimulatedArProvider::DrawCameraImage(const ArCameraIntrinsics& camera, Texture2D& target) {
    // On false the target keeps its old pixels.
    if (m_availability != ArAvailability::Supported || m_paused) return false;
    // The camera sees from where the device is, also while tracking is lost (then only
    // the pose reported to the session stands still).
    DrawSimulatedCameraImage(m_room, m_device, camera, target.width(), target.height(), target.mutablePixels());
    return true;
}

}  // namespace vistel
