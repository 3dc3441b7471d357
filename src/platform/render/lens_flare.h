#pragma once
// A lens flare: a glow seen where its object is, drawn over the scene (additive, not
// hidden by what stands in front of it) at a size that follows `brightness`: a flare
// of brightness 1 is a disc of `size` world units across at its distance. Brightness
// 0 draws nothing. Main thread only.

#include "platform/render/renderer.h"

namespace vistel {

class LensFlare final : public Renderer {
    VISTEL_COMPONENT(LensFlare)
public:
    void Fields(FieldVisitor& v) override;

    Color color = Color::White();
    float brightness = 1;
    float size = 0.5f;

    Bounds bounds() const override;
};

}  // namespace vistel
