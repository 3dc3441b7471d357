#pragma once
// Clips everything below it to its rectangle, for drawing and for pointer hits.

#include "platform/core/component.h"

namespace vistel {

class RectMask2D final : public Component {
    VISTEL_COMPONENT(RectMask2D)
};

}  // namespace vistel
