#include "ui/hidden_button_interactive.h"

#include "platform/core/fields.h"
#include "platform/ui/button.h"
#include "ui/hidden_object_angle.h"

namespace vistel {

void HiddenButtonInteractive::Fields(FieldVisitor& v) {
    v("m_hidden", m_hidden);
    v("m_buttons", m_buttons);
    v("m_show", m_show);
}

bool HiddenButtonInteractive::Visible() const { return m_hidden && m_hidden->Value() > 0; }

void HiddenButtonInteractive::Apply() {
    for (auto& b : m_buttons)
        if (b) b->interactable = m_show;
}

void HiddenButtonInteractive::Start() {
    // Without a value to follow the buttons stay as the scene made them.
    if (!m_hidden) return;
    m_show = Visible();
    Apply();
}

void HiddenButtonInteractive::Update() {
    if (!m_hidden || Visible() == m_show) return;
    m_show = !m_show;
    Apply();
}

}  // namespace vistel
