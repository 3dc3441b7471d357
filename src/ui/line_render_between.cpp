/*
 * Places points on the straight segment between two transforms, the curve deciding how far along
 * each one lies.
 */
#include "ui/line_render_between.h"

#include <vector>

#include "platform/core/fields.h"
#include "platform/core/transform.h"
#include "platform/render/line_renderer.h"

namespace vistel {

void LineRenderBetween::Fields(FieldVisitor& v) {
    v("line", line);
    v("fromTransform", fromTransform);
    v("toTransform", toTransform);
    v("count", count);
    v("curve", curve);
    v("updateLine", updateLine);
}

void LineRenderBetween::Start() { Lay(); }

void LineRenderBetween::Update() {
    if (updateLine) Lay();
}

void LineRenderBetween::Lay() {
    // Otherwise the line keeps its earlier points. The count test also stops a negative number
    // from becoming a huge vector size.
    if (!line || !fromTransform || !toTransform || count < 1) return;
    const Vec3 from = fromTransform->position(), to = toTransform->position();
    std::vector<Vec3> points(static_cast<size_t>(count));
    // A single point is the curve's start.
    for (int32_t i = 0; i < count; ++i) {
        // With count 5, point 1 gets t = 0.25; the single-point case avoids 0 / 0.
        const float t = count > 1 ? float(i) / float(count - 1) : 0;
        points[size_t(i)] = from + (to - from) * curve.Evaluate(t);
    }
    line->SetPositions(points);
}

}  // namespace vistel
