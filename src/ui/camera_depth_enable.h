#pragma once
// Asks its camera, when it first runs, for the depth-and-normals picture that later
// screen effects read. Main thread only.

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class Camera;

class CameraDepthEnable : public Component {
    VISTEL_COMPONENT(CameraDepthEnable)
public:
    Ref<Camera> m_camera;

    void Fields(FieldVisitor& v) override;

protected:
    void Start() override;
};

}  // namespace vistel
