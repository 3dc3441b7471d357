/*
 * Turns its own rectangle about its forward axis each frame, by speed × frame time.
 */
#include "ui/ui_rotate.h"

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/ui/rect_transform.h"

namespace vistel {

void UIRotate::Fields(FieldVisitor& v) {
    v("rectangle", rectangle);
    v("speed", speed);
}

// Replaces even a rectangle loaded through Fields with the object's own.
void UIRotate::Start() { rectangle = GetComponent<RectTransform>(); }

void UIRotate::Update() {
    if (rectangle) rectangle->Rotate(kForward, speed * Time::deltaTime(), Space::Self);
}

}  // namespace vistel
