/*
 * Drives the fill of two progress images, one from a running or given phase and one directly from
 * a progress value.
 */
#include "menu/ui_grid_loaders.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/ui/image.h"

namespace vistel {

void UIGridLoader::Fields(FieldVisitor& v) {
    v("image", image);
    v("endless", endless);
    v("progress", progress);
}

// Maps 0 to 1 onto one fill and unfill: 0.5 is full, 1 is empty again.
void UIGridLoader::SetProgress(float v) { progress = std::fmod(2 * v, 2.0f); }

void UIGridLoader::Update() {
    if (endless) progress += Time::deltaTime();
    float r = std::fmod(progress, 2.0f);
    // fmod keeps the sign, so a negative phase is shifted into the cycle.
    if (r < 0) r += 2;
    if (!image) return;
    image->fillAmount = r < 1 ? r : 2 - r;
    image->fillClockwise = r < 1;
}

void UISimpleLoader::Fields(FieldVisitor& v) {
    v("image", image);
    v("progress", progress);
}

void UISimpleLoader::SetProgress(float v) {
    progress = std::clamp(1.1f * v, 0.0f, 1.0f);
    if (image) image->fillAmount = progress;
}

void UISimpleLoader::Start() {
    if (image) image->fillAmount = progress;
}

}  // namespace vistel
