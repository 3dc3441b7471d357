#pragma once
// Grows and shrinks a UI element between two uniform scales with the timing of the
// canvas fade (canvas_group_fade.h): delay on the game clock, steps in fixed steps,
// value from the elapsed clock time along the clamped curve, target reached exactly.
// Used for the elements a feature pops up. Main thread only.
//
// Unlike the canvas fade it never switches objects, has no input flags and no
// callbacks, and remembers nothing across disabling: Show and Hide set the scale at
// once but leave a running fade running (it goes on writing the scale until it ends),
// and a fade routine ended by the object being switched off is not resumed. A fade asked
// for while its object is switched off from above takes effect at once (no routine can run
// there). When it first runs it applies m_hiddenOnStart and, with m_autoPlay, toggles once.

#include "platform/anim/curve.h"
#include "platform/core/component.h"
#include "platform/routine/routine.h"

namespace vistel {

class RectTransform;

class CanvasGroupScale : public Component {
    VISTEL_COMPONENT(CanvasGroupScale)
public:
    // Scene values (declared fields).
    Ref<RectTransform> m_group;
    float duration = 1;
    Curve m_curve = Curve::EaseInOut();
    float m_minScale = 1;
    float m_maxScale = 1.2f;
    bool m_hiddenOnStart = false;
    bool m_autoPlay = true;

    void Fields(FieldVisitor& v) override;

    bool Hidden() const { return m_hidden; }
    bool Busy() const { return m_busy; }
    void Show();
    void Hide();
    void FadeIn(float p_delay = 0);
    void FadeOut(float p_delay = 0);

protected:
    void Start() override;
    // Show, Hide, FadeIn and FadeOut (with an optional delay in seconds).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

private:
    void FadeTo(float p_delay, float p_scale, bool p_disableOnEnd);
    Routine DoFade(float p_delay, float p_scale, bool p_disableOnEnd);
    void SetScale(float s);

    bool m_hidden = false;
    bool m_busy = false;
};

}  // namespace vistel
