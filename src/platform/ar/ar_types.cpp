/*
 * Turns AR values into text and reads availability words back.
 */
#include "platform/ar/ar_types.h"

namespace vistel {

std::string Pose::ToString() const { return math::ToString(position) + " " + math::ToString(rotation); }

// Tests the bits in a fixed order and names the first one set, so a mask of kPlaneWithinPolygon
// and kFeaturePoint gives "PlaneWithinPolygon", and 0 gives "None".
std::string_view TrackableTypeName(uint32_t type) {
    if (type & kPlaneWithinPolygon) return "PlaneWithinPolygon";
    if (type & kPlaneWithinBounds) return "PlaneWithinBounds";
    if (type & kPlaneWithinInfinity) return "PlaneWithinInfinity";
    if (type & kPlaneEstimated) return "PlaneEstimated";
    if (type & kFeaturePoint) return "FeaturePoint";
    if (type & kTrackedImage) return "Image";
    if (type & kFace) return "Face";
    return "None";
}

const char* ToString(TrackingState s) {
    switch (s) {
        case TrackingState::None: return "None";
        case TrackingState::Limited: return "Limited";
        case TrackingState::Tracking: return "Tracking";
    }
    return "None";
}

const char* ToString(ArAvailability a) {
    switch (a) {
        case ArAvailability::Supported: return "supported";
        case ArAvailability::NeedsInstall: return "install";
        case ArAvailability::Unsupported: return "unsupported";
    }
    return "unsupported";
}

// Compares against ToString, so both directions share one spelling: "install" gives NeedsInstall,
// while "Install" fails because case counts. On failure `out` keeps its old value. A new
// enumerator must join this list to be parsed.
bool ParseArAvailability(std::string_view word, ArAvailability& out) {
    for (ArAvailability a : {ArAvailability::Supported, ArAvailability::NeedsInstall, ArAvailability::Unsupported}) {
        if (word == ToString(a)) {
            out = a;
            return true;
        }
    }
    return false;
}

}  // namespace vistel
