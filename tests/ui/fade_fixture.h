#pragma once
// A canvas fade on its own object with its group on a sibling object, built inactive
// so that its fields are set before its first enabling (as a scene document does).

#include <algorithm>
#include <functional>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/ui/canvas_group.h"
#include "support/engine_fixture.h"
#include "ui/canvas_group_fade.h"

namespace vistel::test {

class FadeTest : public EngineTest {
protected:
    static constexpr double kFixed = 0.02;

    // Builds the pair; `setup` sets the fade's scene values. The fade object stays
    // inactive when `activate` is false.
    CanvasGroupFade* MakeFade(const std::function<void(CanvasGroupFade&)>& setup = {}, bool activate = true) {
        Object* panel = Object::Create("Panel");
        group = panel->AddComponent<CanvasGroup>();
        holder = Object::Create("Fader");
        holder->SetActive(false);
        fade = holder->AddComponent<CanvasGroupFade>();
        fade->m_group = group;
        fade->duration = 0.1f;
        fade->m_autoPlay = false;
        if (setup) setup(*fade);
        fade->OnHide.Add([this] { ++hides; });
        fade->OnShow.Add([this] { ++shows; });
        if (activate) holder->SetActive(true);
        return fade;
    }

    bool GroupOn() const { return group->gameObject()->activeSelf(); }
    bool TakesInput() const { return group->interactable && group->blocksRaycasts; }
    // Fixed-step frames until the fade is no longer busy (at most n).
    int RunFade(int n = 100) {
        int frames = 0;
        while (fade->Busy() && frames < n) {
            Step(kFixed);
            ++frames;
        }
        return frames;
    }

    CanvasGroup* group = nullptr;
    Object* holder = nullptr;
    CanvasGroupFade* fade = nullptr;
    int hides = 0, shows = 0;
};

}  // namespace vistel::test
