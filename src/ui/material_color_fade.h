#pragma once
// Show/hide of one renderer by blending its own material's main colour between two
// colours along a curve, with the timing rules of the canvas fade: the delay on the
// scaled game clock, steps at the fixed physics rate with the value taken from the
// elapsed clock time, the curve clamped to 0..1, the target reached exactly at the
// end, and a duration of 0 or less ending at once. A fade-out ends by switching the
// renderer's object off; every fade switches it on first.

#include <memory>

#include "platform/anim/curve.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class Material;
class Renderer;

class MaterialColorFade : public Component {
    VISTEL_COMPONENT(MaterialColorFade)
public:
    void Fields(FieldVisitor& v) override;

    bool Hidden() const { return m_hidden; }
    bool Busy() const { return m_busy; }
    // The current blend value: 0 = m_minCol, 1 = m_maxCol.
    float Value() const { return m_lastVal; }
    // The renderer's own material instance that this fade colours.
    Material* material() const { return m_mat.get(); }

    void Show();
    void Hide();
    void FadeIn(float p_delay = 0);
    void FadeOut(float p_delay = 0);

    Ref<Renderer> m_renderer;
    float duration = 1;
    Curve m_curve = Curve::EaseInOut();
    Color m_minCol = Color::Clear();
    Color m_maxCol = Color::White();
    bool m_hiddenOnStart = false;
    bool m_autoPlay = true;

protected:
    void Awake() override;
    void Start() override;
    // Show, Hide, FadeIn, FadeOut (an optional delay in seconds), for stored calls.
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

private:
    void FadeTo(float p_delay, float p_value, bool p_disableOnEnd);
    Routine DoFade(float p_delay, float p_value, bool p_disableOnEnd);
    // The renderer's own material, taken once the renderer is known.
    bool TakeMaterial();
    void Apply(float value);
    void SetRendererActive(bool active);

    std::shared_ptr<Material> m_mat;
    float m_lastVal = 0;
    bool m_hidden = false;
    bool m_busy = false;
};

}  // namespace vistel
