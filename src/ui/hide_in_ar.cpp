/*
 * Polls the shared AR flag each frame and brings both lists in line, so an object switched
 * elsewhere is also set back on the next update.
 */
#include "ui/hide_in_ar.h"

#include "app/vistel_control.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"

namespace vistel {

void HideInAR::Fields(FieldVisitor& v) {
    v("visibleInAR", visibleInAR);
    v("hiddenInAR", hiddenInAR);
}

void HideInAR::Update() {
    const bool ar = VistelControl::isCameraInstanceAR;
    for (Ref<Object>& o : visibleInAR)
        if (o && o->activeSelf() != ar) o->SetActive(ar);
    for (Ref<Object>& o : hiddenInAR)
        if (o && o->activeSelf() == ar) o->SetActive(!ar);
}

}  // namespace vistel
