/*
 * Adds the texture and uvRect to the fields Graphic already declares.
 */
#include "platform/ui/raw_image.h"

#include "platform/core/fields.h"

namespace vistel {

void RawImage::Fields(FieldVisitor& v) {
    Graphic::Fields(v);
    v("texture", texture);
    v("uvRect", uvRect);
}

}  // namespace vistel
