#pragma once
// Publishes the camera of the AR rig for world-space canvases: when it first runs, the
// camera on its own object becomes ARCamera. The last rig to run wins; the reference
// reads empty once that camera is destroyed. Main thread only.
//
// This header is shared by every subsystem: platform includes and forward
// declarations only.

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class Camera;

class ARCameraReference : public Component {
    VISTEL_COMPONENT(ARCameraReference)
public:
    static Ref<Camera> ARCamera;
    static void ResetStatics();

protected:
    void Start() override;
};

}  // namespace vistel
