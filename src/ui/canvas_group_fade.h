#pragma once
// Show/hide of one canvas group with an alpha fade along a curve: the one show/hide
// component of every screen, panel, modal and overlay. Main thread only.
//
// Rules the whole interface relies on:
// - Hidden() is the state last asked for, not the current alpha; it changes the moment
//   an operation is called. Busy() is true while a fade routine runs.
// - A fade-out blocks input at once (group not interactable, not blocking raycasts);
//   a fade-in gives input back only when it has ended.
// - The group's object is switched on before a fade starts (before its delay) and off
//   when a fade-out ends.
// - The fade's first step runs inside the call that starts it; after that it steps only
//   in fixed steps, placing alpha where the elapsed game-clock time says, along the
//   curve clamped to 0..1, reaching the target exactly at the end (at once when
//   duration <= 0). A new fade starts from the group's current alpha with a full duration.
// - Only one fade runs; a new fade, Show or Hide ends it without its end actions.
// - When a fade ends, OnHide runs if Hidden() is true then, else OnShow.
// - While the component's object is inactive the fades only record the request; when
//   it is enabled again the group snaps to the last request (no callback). The first
//   enabling instead applies m_hiddenOnStart and, with m_autoPlay, toggles.
// The component belongs on an object that stays active while the group is hidden (a
// parent or sibling of the group's object).

#include "platform/anim/curve.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/routine/routine.h"

namespace vistel {

class CanvasGroup;

class CanvasGroupFade : public Component {
    VISTEL_COMPONENT(CanvasGroupFade)
public:
    // Scene values (declared fields). Other components use only the operations below.
    Ref<CanvasGroup> m_group;
    float duration = 1;
    Curve m_curve = Curve::EaseInOut();
    float m_maxAlpha = 1;
    bool m_hiddenOnStart = false;
    bool m_autoPlay = true;

    Event<> OnHide, OnShow;

    void Fields(FieldVisitor& v) override;

    bool Hidden() const { return m_hidden; }
    bool Busy() const { return m_busy; }
    // A show that has finished: shown is asked for, no fade runs, and the fade's object is on.
    bool FullyShown() const;
    void Show();
    void Hide();
    void ResetToInitialState();
    void ToggleFade();
    void FadeIn(float p_delay = 0);
    void FadeOut(float p_delay = 0);

protected:
    void OnEnable() override;
    // Show, Hide, ResetToInitialState, ToggleFade, FadeIn and FadeOut (with an optional
    // delay in seconds).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

private:
    void FadeTo(float p_delay, float p_alpha, bool p_disableOnEnd);
    Routine DoFade(float p_delay, float p_alpha, bool p_disableOnEnd);
    void StopFade();
    bool HasGroup(const char* operation) const;

    bool m_hidden = false;
    bool m_shouldHide = false;
    bool m_inited = false;
    bool m_busy = false;
    RoutineHandle fadeRoutine;
};

}  // namespace vistel
