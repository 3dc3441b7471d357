/*
 * Hands the twelve component types of AR and touch interaction to ComponentRegistry, one call per
 * type. Registration is explicit, so a new component here needs both its header among the includes
 * and its own Register line; leaving the line out still compiles, and the type is then simply not
 * registered by this function.
 */
#include "ar/register_ar_components.h"

#include "ar/ar_camera_reference.h"
#include "ar/ar_core_apk_check.h"
#include "ar/ar_plane_finder_event.h"
#include "ar/ar_raycast_reference_point.h"
#include "ar/ar_trackable_event_handler.h"
#include "ar/ar_tracked_element.h"
#include "ar/ar_tracked_element_ground_plane.h"
#include "ar/ar_tracked_follow.h"
#include "ar/ar_tracking_enabler.h"
#include "ar/average_transform.h"
#include "ar/drag_rotate.h"
#include "ar/touch_controller.h"
#include "platform/scene/component_registry.h"

namespace vistel {

void RegisterArInteractionComponents() {
    using R = ComponentRegistry;
    R::Register<ARTrackingEnabler>();
    R::Register<ARCoreApkCheck>();
    R::Register<ARCameraReference>();
    R::Register<ARTrackedElement>();
    R::Register<ARTrackableEventHandler>();
    R::Register<ARRaycastReferencePoint>();
    R::Register<ARTrackedElementGroundPlane>();
    R::Register<ARPlaneFinderEvent>();
    R::Register<ARTrackedFollow>();
    R::Register<AverageTransform>();
    R::Register<TouchController>();
    R::Register<DragRotate>();
}

}  // namespace vistel
