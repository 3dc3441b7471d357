/*
 * Takes the Camera found beside this component at Start into the class-wide reference, which
 * ResetStatics empties.
 */
#include "ar/ar_camera_reference.h"

#include "platform/core/object.h"
#include "platform/render/camera.h"

namespace vistel {

Ref<Camera> ARCameraReference::ARCamera;

void ARCameraReference::ResetStatics() { ARCamera.reset(); }

void ARCameraReference::Start() { ARCamera = GetComponent<Camera>(); }

}  // namespace vistel
