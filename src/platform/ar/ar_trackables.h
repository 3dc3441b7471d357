#pragma once
// Trackables as scene objects: what an AR manager (ar_managers.h) makes from the rig's
// template when the session finds something, keeps on its pose while it is tracked,
// and destroys when the session loses it. The component says what the object stands
// for; the object's world pose is the trackable's. Main thread only.

#include <string>
#include <vector>

#include "platform/ar/ar_provider.h"
#include "platform/core/component.h"

namespace vistel {

class ARTrackableManager;

class ARTrackable : public Component {
public:
    TrackableId trackableId() const { return m_id; }
    TrackingState trackingState() const { return m_state; }
    // The pose in session space (the session origin's space), as tracking reported it.
    const Pose& sessionPose() const { return m_sessionPose; }

protected:
    void OnDestroy() override;

private:
    friend class ARTrackableManager;
    TrackableId m_id = 0;
    TrackingState m_state = TrackingState::None;
    Pose m_sessionPose;
    Ref<ARTrackableManager> m_manager;
};

class ARPlane final : public ARTrackable {
    VISTEL_COMPONENT(ARPlane)
public:
    Vec2 size() const { return m_size; }
    PlaneAlignment alignment() const { return m_alignment; }

private:
    friend class ARPlaneManager;
    Vec2 m_size{0, 0};
    PlaneAlignment m_alignment = PlaneAlignment::HorizontalUp;
};

class ARTrackedImage final : public ARTrackable {
    VISTEL_COMPONENT(ARTrackedImage)
public:
    const std::string& referenceImageName() const { return m_name; }
    Vec2 size() const { return m_size; }

private:
    friend class ARTrackedImageManager;
    std::string m_name;
    Vec2 m_size{0, 0};
};

class ARAnchor final : public ARTrackable {
    VISTEL_COMPONENT(ARAnchor)
};

class ARPointCloud final : public ARTrackable {
    VISTEL_COMPONENT(ARPointCloud)
public:
    // Session-space points.
    const std::vector<Vec3>& positions() const { return m_points; }

private:
    friend class ARPointCloudManager;
    std::vector<Vec3> m_points;
};

}  // namespace vistel
