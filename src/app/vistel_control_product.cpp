// What the controller asks of the loaded product: the product motion step at the end of
// every frame, the media gallery around a mode change, the content of a spec row, and
// the design catalogue's text flag.
#include "app/vistel_control.h"

#include "platform/core/object.h"
#include "platform/log/log.h"
#include "product/vistel_product_control.h"

namespace vistel {

void VistelControl::ProductMotionStep(float) {
    // The motion step (drag turning, the turn to the front, tilt, the feature's offset)
    // belongs to the product presentation, which is not part of this build yet.
    if (m_motionSeamLogged) return;
    m_motionSeamLogged = true;
    Log::Warning("VistelControl: the product motion step is not there yet");
}

void VistelControl::ProductClearVideo() {
    if (auto* product = VistelProductControl::Instance()) product->ClearVideo();
}

void VistelControl::ProductPrepareNextMode() {
    if (auto* product = VistelProductControl::Instance()) product->PrepareNextMode();
}

void VistelControl::ProductSelectSlide(int32_t num) {
    if (auto* product = VistelProductControl::Instance()) product->SelectSlide(num);
}

void VistelControl::SetSpecOn(Object* row, const VistelSpec&) {
    Log::Warning("VistelControl: spec rows are not there yet ({0})", row->name());
}

void VistelControl::SetCatalogDisableTextUpdate(bool disable) {
    if (disable) Log::Info("VistelControl: the design catalogue is not there yet");
}

}  // namespace vistel
