#pragma once
// A texture drawn in a rectangle (camera images, video frames, downloaded pictures).
// Main thread only.

#include <memory>

#include "platform/media/texture.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_types.h"

namespace vistel {

// uvRect is the part of the texture shown, in texture coordinates (0..1, origin lower left).
class RawImage : public Graphic {
    VISTEL_COMPONENT(RawImage)
public:
    std::shared_ptr<Texture> texture;
    Rect uvRect{0, 0, 1, 1};

    void Fields(FieldVisitor& v) override;
};

}  // namespace vistel
