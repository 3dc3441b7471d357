#include "ar/register_ar_components.h"

#include "ar/ar_camera_reference.h"
#include "ar/ar_core_apk_check.h"
#include "ar/ar_trackable_event_handler.h"
#include "ar/ar_tracked_element.h"
#include "ar/average_transform.h"
#include "ar/drag_rotate.h"
#include "platform/scene/component_registry.h"

namespace vistel {

void RegisterArInteractionComponents() {
    using R = ComponentRegistry;
    R::Register<ARCoreApkCheck>();
    R::Register<ARCameraReference>();
    R::Register<ARTrackedElement>();
    R::Register<ARTrackableEventHandler>();
    R::Register<AverageTransform>();
    R::Register<DragRotate>();
}

}  // namespace vistel
