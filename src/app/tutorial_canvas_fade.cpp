/*
 * Drives two kinds of timed hint through a CanvasGroupFade. TutorialCanvasFade polls Due each
 * frame and, the first time it holds, records its name and starts ShowTutorial, which waits,
 * clears the shared place, fades in and later fades out. The static s_shown lets one hint find the
 * hint shown before it, and the static doneTutorials keeps a hint from starting twice.
 * TutorialSimpleFade uses neither: it starts its routine once from Start and waits for the marker
 * there.
 */
#include "app/tutorial_canvas_fade.h"

#include <algorithm>

#include "app/vistel_control.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "product/vistel_feature.h"
#include "ui/canvas_group_fade.h"

namespace vistel {

std::vector<std::string> TutorialCanvasFade::doneTutorials;
Ref<TutorialCanvasFade> TutorialCanvasFade::s_shown;

void TutorialCanvasFade::Fields(FieldVisitor& v) {
    v("fade", fade);
    v("featureId", featureId);
    v("tutorialDelay", tutorialDelay);
    v("tutorialDuration", tutorialDuration);
    v("onlyWithMediaGallery", onlyWithMediaGallery);
}

void TutorialCanvasFade::Awake() {
    if (!fade) fade = GetComponent<CanvasGroupFade>();
}

// The key is the object's name, so two hints with the same name count as one. A hint for galleries
// stays pending, not done, while its feature has no media.
bool TutorialCanvasFade::Due() const {
    if (!VistelControl::MarkerFound() || !VistelControl::DidLoadScene()) return false;
    if (VistelControl::Mode() != featureId) return false;
    if (std::find(doneTutorials.begin(), doneTutorials.end(), name()) != doneTutorials.end()) return false;
    if (onlyWithMediaGallery) {
        const VistelFeature* feature = VistelControl::CurrentFeature();
        if (!feature || feature->mediaGallery.empty()) return false;
    }
    return true;
}

void TutorialCanvasFade::Update() {
    if (!Due()) return;
    // Recorded before the routine starts; otherwise Update would start another one in every frame
    // of the delay.
    doneTutorials.push_back(name());
    StartCoroutine(ShowTutorial());
}

Routine TutorialCanvasFade::ShowTutorial() {
    // 1.
    if (tutorialDelay > 0) co_await WaitForSeconds(tutorialDelay);
    // A hint still up in the shared place goes first; its own routine carries on, and
    // its fade-out at the end finds it hidden already.
    if (TutorialCanvasFade* other = s_shown.get(); other && other != this && other->fade) {
        // Held as its own Ref, because the other hint may be destroyed during the wait; the loop
        // then ends on the empty reference.
        Ref<CanvasGroupFade> leaving = other->fade;
        if (!leaving->Hidden()) leaving->FadeOut();
        while (leaving && leaving->Busy()) co_await WaitForNextFrame();
    }
    s_shown = this;
    if (fade) fade->FadeIn();
    // 2.
    while (fade && fade->Busy()) co_await WaitForNextFrame();
    // 3.
    co_await WaitForSeconds(tutorialDuration);
    if (fade && !fade->Hidden()) fade->FadeOut();
}

void TutorialSimpleFade::Fields(FieldVisitor& v) {
    v("fade", fade);
    v("delay", delay);
    v("duration", duration);
}

void TutorialSimpleFade::Awake() {
    if (!fade) fade = GetComponent<CanvasGroupFade>();
}

void TutorialSimpleFade::Start() { StartCoroutine(Run()); }

// The marker is awaited once; losing it later changes nothing. With the defaults the fade-in
// starts 0.5 s after the find and the fade-out 3.5 s after that, the fade-in's own time included.
Routine TutorialSimpleFade::Run() {
    // 1.
    if (fade) fade->Hide();
    // 2.
    while (!VistelControl::MarkerFound()) co_await WaitForNextFrame();
    // 3.
    co_await WaitForSeconds(delay);
    if (fade) fade->FadeIn();
    co_await WaitForSeconds(duration);
    if (fade) fade->FadeOut();
}

}  // namespace vistel
