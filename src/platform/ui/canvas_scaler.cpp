/*
 * Turns a screen size and density into one scale, in the way uiScaleMode selects.
 * ComputeScaleFactor depends only on its arguments and the fields, so it can be called for any
 * screen.
 */
#include "platform/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

#include "platform/core/fields.h"

namespace vistel {

void CanvasScaler::Fields(FieldVisitor& v) {
    v("uiScaleMode", uiScaleMode);
    v("scaleFactor", scaleFactor);
    v("referencePixelsPerUnit", referencePixelsPerUnit);
    v("referenceResolution", referenceResolution);
    v("screenMatchMode", screenMatchMode);
    v("matchWidthOrHeight", matchWidthOrHeight);
    v("fallbackScreenDPI", fallbackScreenDPI);
    v("defaultSpriteDPI", defaultSpriteDPI);
}

float CanvasScaler::ComputeScaleFactor(Vec2 screen, float dpi) const {
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize: return scaleFactor;
        case ScaleMode::ConstantPhysicalSize: {
            // A density of 192 with defaultSpriteDPI 96 gives 2.
            float d = dpi > 0 ? dpi : fallbackScreenDPI;
            return defaultSpriteDPI > 0 ? d / defaultSpriteDPI : 1;
        }
        case ScaleMode::ScaleWithScreenSize: break;
    }
    // Must come before the ratios: a zero reference would divide by zero, and a zero screen side
    // would give log2 minus infinity.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    const float rw = screen.x / referenceResolution.x;
    const float rh = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(rw, rh);
        case ScreenMatchMode::Shrink: return std::max(rw, rh);
        case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // Blending logarithms makes doubling and halving cancel out. A 1600x600 screen against 800x600
    // has ratios 2 and 1; with m 0.5 the scale is 2^0.5, about 1.41.
    const float logScale = std::log2(rw) * (1 - m) + std::log2(rh) * m;
    return std::exp2(logScale);
}

}  // namespace vistel
