/*
 * Recomputes the camera's field of view from the current screen shape on enabling and every frame,
 * so a rotated or resized screen is picked up without an event.
 */
#include "chapters/camera_keep_width.h"

#include <algorithm>
#include <cmath>

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/input/screen.h"
#include "platform/render/camera.h"

namespace vistel {

void CameraKeepWidth::Fields(FieldVisitor& v) {
    v("fieldOfView", fieldOfView);
    v("referenceAspect", referenceAspect);
}

float CameraKeepWidth::FieldOfViewFor(float aspect) const {
    // Written as negated comparisons so that NaN also falls back to the plain value.
    if (!(aspect > 0) || !(referenceAspect > 0) || aspect >= referenceAspect) return fieldOfView;
    const float half = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
    // With 50 degrees framed at 0.5625, an aspect of 0.45 gives about 60.5.
    return std::min(glm::degrees(2 * std::atan(half * referenceAspect / aspect)), 179.0f);
}

void CameraKeepWidth::Apply() {
    if (Screen::height() <= 0) return;  // no screen to measure yet
    if (auto* camera = GetComponent<Camera>())
        camera->fieldOfView = FieldOfViewFor(float(Screen::width()) / float(Screen::height()));
}

}  // namespace vistel
