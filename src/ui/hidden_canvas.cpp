/*
 * Passes the angle value on to the canvas group each frame, and leaves the group alone while
 * either reference is empty.
 */
#include "ui/hidden_canvas.h"

#include "platform/core/fields.h"
#include "platform/ui/canvas_group.h"
#include "ui/hidden_object_angle.h"

namespace vistel {

void HiddenCanvas::Fields(FieldVisitor& v) {
    v("m_hidden", m_hidden);
    v("m_group", m_group);
}

void HiddenCanvas::Update() {
    if (!m_hidden || !m_group) return;
    const float value = m_hidden->Value();
    m_group->alpha = value;
    m_group->interactable = value > 0;
}

}  // namespace vistel
