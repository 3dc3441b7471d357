/*
 * Registers the AR component types one call at a time. Only the final classes are listed, not
 * their shared bases ARTrackableManager and ARTrackable, so a new kind of manager or trackable
 * needs its own line here.
 */
#include "platform/ar/ar_session_components.h"

#include "platform/ar/ar_camera_background.h"
#include "platform/ar/ar_managers.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/ar_trackables.h"
#include "platform/scene/component_registry.h"

namespace vistel {

void RegisterArSessionComponents() {
    using R = ComponentRegistry;
    R::Register<ARSession>();
    R::Register<ARSessionOrigin>();
    R::Register<ARPlaneManager>();
    R::Register<ARTrackedImageManager>();
    R::Register<ARPointCloudManager>();
    R::Register<ARAnchorManager>();
    R::Register<ARRaycastManager>();
    R::Register<ARCameraBackground>();
    R::Register<ARPlane>();
    R::Register<ARTrackedImage>();
    R::Register<ARAnchor>();
    R::Register<ARPointCloud>();
}

}  // namespace vistel
