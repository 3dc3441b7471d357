#pragma once
// How a root canvas scales to the screen: a constant factor, or the screen compared
// with a reference resolution. The Canvas reads it at every fit (canvas.h).
//
// ScaleWithScreenSize, MatchWidthOrHeight: scale = 2^lerp(log2(w/refW), log2(h/refH),
// matchWidthOrHeight), so 0 keeps the reference width on screen, 1 the reference height.
// Expand: the smaller of the two ratios (the reference fits inside the screen);
// Shrink: the larger. ConstantPhysicalSize: dpi ÷ defaultSpriteDPI, with fallbackScreenDPI
// when the device reports no density.

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace vistel {

class CanvasScaler final : public Component {
    VISTEL_COMPONENT(CanvasScaler)
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    float referencePixelsPerUnit = 100;
    Vec2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;
    float fallbackScreenDPI = 96;
    float defaultSpriteDPI = 96;

    void Fields(FieldVisitor& v) override;

    // The canvas scale for a screen of this size and density (dpi 0 = unknown).
    float ComputeScaleFactor(Vec2 screenSize, float dpi) const;
};

}  // namespace vistel
