#pragma once
// Keeps the 3D view at least as wide as it was framed. A camera's field of view is
// vertical, so a screen narrower than the one the view was framed for (a tall phone in
// portrait) would cut off the sides: on such a screen the vertical field of view widens
// until the horizontal one equals the framing's. On the framing's own shape and on any
// wider screen (landscape) the camera keeps `fieldOfView` as set. Main thread only.
//
//   aspect = width ÷ height of the screen
//   fov    = fieldOfView                                              if aspect ≥ referenceAspect
//          = 2·atan(tan(fieldOfView / 2) · referenceAspect ÷ aspect)   otherwise

#include "platform/core/component.h"

namespace vistel {

class Camera;

class CameraKeepWidth final : public Component {
    VISTEL_COMPONENT(CameraKeepWidth)
public:
    // The vertical field of view (degrees) the view was framed with, and the screen shape
    // (width ÷ height) it was framed on.
    float fieldOfView = 50;
    float referenceAspect = 9.0f / 16.0f;

    void Fields(FieldVisitor& v) override;

    // The vertical field of view for a screen of this shape.
    float FieldOfViewFor(float aspect) const;

protected:
    void OnEnable() override { Apply(); }
    void Update() override { Apply(); }

private:
    void Apply();
};

}  // namespace vistel
