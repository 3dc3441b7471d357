#pragma once
// A tutorial hint that shows itself once per run of the application, a few seconds
// after the AR content has been found in the mode it belongs to; and its simpler
// sibling that shows itself each time its object is created. Main thread only.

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
    static void ResetStatics() { doneTutorials.clear(); }

protected:
    void Awake() override;
    void Update() override;

private:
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
