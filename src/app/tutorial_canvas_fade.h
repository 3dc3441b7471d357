#pragma once
// A tutorial hint that shows itself once per run of the application, a few seconds
// after the AR content has been found in the mode it belongs to; and its simpler
// sibling that shows itself each time its object is created. Main thread only.
//
// The hints share one place above the mode buttons: a hint whose delay ends while another
// is still up lets that one fade out first and fades in once it has gone, so that two
// hint texts never sit on top of each other.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/routine/routine.h"

namespace vistel {

class CanvasGroupFade;

class TutorialCanvasFade : public Component {
    VISTEL_COMPONENT(TutorialCanvasFade)
public:
    // Names of the hints already shown in this run; never emptied.
    static std::vector<std::string> doneTutorials;

    Ref<CanvasGroupFade> fade;
    int32_t featureId = 0;
    float tutorialDelay = 0;
    float tutorialDuration = 4;
    bool onlyWithMediaGallery = false;

    void Fields(FieldVisitor& v) override;
    static void ResetStatics() {
        doneTutorials.clear();
        s_shown.reset();
    }

protected:
    void Awake() override;
    void Update() override;

private:
    // The hint that faded in last; empty once it is destroyed.
    static Ref<TutorialCanvasFade> s_shown;

    bool Due() const;
    Routine ShowTutorial();
};

class TutorialSimpleFade : public Component {
    VISTEL_COMPONENT(TutorialSimpleFade)
public:
    Ref<CanvasGroupFade> fade;
    float delay = 0.5f;
    float duration = 3.5f;

    void Fields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void Start() override;

private:
    Routine Run();
};

}  // namespace vistel
