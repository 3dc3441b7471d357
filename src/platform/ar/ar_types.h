#pragma once
// The values the AR session speaks in: poses, trackable kinds, tracking states,
// availability and raycast hits.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace vistel {

// A position (metres) and a rotation (unit quaternion).
struct Pose {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};

    Vec3 forward() const { return rotation * kForward; }
    Vec3 up() const { return rotation * kUp; }
    Vec3 right() const { return rotation * kRight; }
    // A point or direction of this pose's space in the parent's space.
    Vec3 TransformPoint(Vec3 p) const { return position + rotation * p; }
    Vec3 InverseTransformPoint(Vec3 p) const { return glm::inverse(rotation) * (p - position); }
    // This pose taken as local to `parent`.
    Pose In(const Pose& parent) const { return {parent.TransformPoint(position), parent.rotation * rotation}; }
    bool operator==(const Pose&) const = default;
    std::string ToString() const;
};

// Kinds of trackable a raycast can hit, as a bit mask.
enum TrackableType : uint32_t {
    kTrackableNone = 0,
    kPlaneWithinPolygon = 1,   // a detected plane, inside its boundary polygon
    kPlaneWithinBounds = 2,    // a detected plane, inside its bounding rectangle
    kPlaneWithinInfinity = 4,  // a detected plane's infinite extension
    kPlaneEstimated = 8,       // a surface estimated before any plane is detected
    kFeaturePoint = 16,        // a point of the feature-point cloud
    kTrackedImage = 32,        // a tracked marker image
    kFace = 64,                // a tracked face
    kPlanes = 15,
    kAllTrackables = 127,
};
// "PlaneWithinPolygon", "FeaturePoint", ...: the name of one kind (the lowest bit set).
std::string_view TrackableTypeName(uint32_t type);

using TrackableId = uint64_t;

enum class TrackingState { None, Limited, Tracking };
const char* ToString(TrackingState s);

// Whether the device can run AR: it can, it can once the AR services are installed
// (or updated), or it never can.
enum class ArAvailability { Supported, NeedsInstall, Unsupported };
// "supported", "install", "unsupported" (the words scripts and options use).
const char* ToString(ArAvailability a);
bool ParseArAvailability(std::string_view word, ArAvailability& out);

// One hit of a raycast: where, on what, and how far from the ray's origin.
struct ArRaycastHit {
    Pose pose;
    TrackableType hitType = kTrackableNone;
    float distance = 0;
    TrackableId trackableId = 0;
};

}  // namespace vistel
