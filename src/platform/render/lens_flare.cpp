/*
 * Lists the flare's fields and derives its bounds from brightness and size.
 */
#include "platform/render/lens_flare.h"

#include <algorithm>

#include "platform/core/fields.h"
#include "platform/core/transform.h"

namespace vistel {

void LensFlare::Fields(FieldVisitor& v) {
    Renderer::Fields(v);
    v("color", color);
    v("brightness", brightness);
    v("size", size);
}

Bounds LensFlare::bounds() const {
    // Brightness 2 with size 0.5 gives r = 0.5; negative brightness counts as 0.
    const float r = std::max(brightness, 0.0f) * size * 0.5f;
    return Bounds(transform()->position(), Vec3(r * 2));
}

}  // namespace vistel
