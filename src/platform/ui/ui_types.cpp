/*
 * Intersects and formats rectangles, lists the fields of the UI value types, and turns a text
 * anchor into a fraction along an axis.
 */
#include "platform/ui/ui_types.h"

#include <algorithm>
#include <cstdio>

#include "platform/core/fields.h"

namespace vistel {

Rect Rect::Intersect(const Rect& o) const {
    Vec2 lo = glm::max(min(), o.min());
    Vec2 hi = glm::min(max(), o.max());
    // Rectangles that don't meet get size zero, not a negative one: spans 0 to 10 and 20 to 30
    // give lo 20 and hi 10, raised to 20.
    hi = glm::max(hi, lo);
    return MinMax(lo, hi);
}

std::string Rect::ToString() const {
    char buf[128];
    std::snprintf(buf, sizeof buf, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", x, y, width, height);
    return buf;
}

void Rect::Fields(FieldVisitor& v) {
    v("x", x);
    v("y", y);
    v("width", width);
    v("height", height);
}

void RectOffset::Fields(FieldVisitor& v) {
    v("left", left);
    v("right", right);
    v("top", top);
    v("bottom", bottom);
}

float AlignmentOnAxis(TextAnchor a, Axis axis) {
    int n = int(a);
    // This relies on anchors being numbered row by row in threes: 5 is column 2, giving 1, and row
    // 1, giving 0.5.
    return axis == Axis::Horizontal ? float(n % 3) * 0.5f : float(n / 3) * 0.5f;
}

}  // namespace vistel
