/*
 * Each frame the fade's busy and hidden states are turned into the target's active flag. With
 * either reference empty the target is left as it is.
 */
#include "ui/canvas_group_fade_enabled.h"

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/log/log.h"
#include "ui/canvas_group_fade.h"

namespace vistel {

void CanvasGroupFadeEnabled::Fields(FieldVisitor& v) {
    v("fade", fade);
    v("target", target);
}

void CanvasGroupFadeEnabled::Start() {
    if (Object* t = target.get()) t->SetActive(false);
}

void CanvasGroupFadeEnabled::Update() {
    Object* t = target.get();
    CanvasGroupFade* f = fade.get();
    if (!t || !f) return;
    // Tested first, so Hidden() decides only once the fade has ended; until then the target is off
    // whatever it says.
    if (f->Busy()) {
        t->SetActive(false);
        return;
    }
    if (t->activeSelf() && f->Hidden()) {
        t->SetActive(false);
        Log::Info("CanvasGroupFadeEnabled {0}:{1} hidden", t->name(), f->name());
    } else if (!t->activeSelf() && !f->Hidden()) {
        t->SetActive(true);
        Log::Info("CanvasGroupFadeEnabled {0}:{1} visible", t->name(), f->name());
    }
}

}  // namespace vistel
