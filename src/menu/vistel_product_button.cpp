/*
 * Displays a download on a product button: callers write progress and switch the bar with
 * LoadingEnabled, and Update redraws bar and percentage from that field while the bar is visible.
 * Start hides the bar, and StatusEnabled chooses the status sprite.
 */
#include "menu/vistel_product_button.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/media/texture.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace vistel {

void VistelProductButton::Fields(FieldVisitor& v) {
    v("id", id);
    v("button", button);
    v("label", label);
    v("percent", percent);
    v("loading", loading);
    v("loadingBG", loadingBG);
    v("status", status);
    v("downSprite", downSprite);
    v("readySprite", readySprite);
    v("progress", progress);
}

void VistelProductButton::Start() { LoadingEnabled(false); }

void VistelProductButton::LoadingEnabled(bool visible) {
    if (loading) loading->gameObject()->SetActive(visible);
    if (loadingBG) loadingBG->SetActive(visible);
    if (percent) percent->text.clear();
}

void VistelProductButton::Update() {
    if (!loading || !loading->gameObject()->activeInHierarchy()) return;
    loading->fillAmount = std::clamp(progress, 0.0f, 1.0f);
    if (!percent) return;
    // progress is a fraction, so 0.425 reads "42.5 %"; at zero or below the label stays empty
    // instead of showing "0.0 %".
    if (progress > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.1f %%", double(progress) * 100);
        percent->text = text;
    } else {
        percent->text.clear();
    }
}

// Also switches the status image on, so a template may leave it hidden until the state is known.
void VistelProductButton::StatusEnabled(bool ready) {
    if (!status) return;
    status->gameObject()->SetActive(true);
    status->sprite = ready ? readySprite : downSprite;
}

}  // namespace vistel
