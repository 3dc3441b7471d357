/*
 * Keeps two sets of canvases in step with the screen's shape, starting from portrait and fading
 * between them on a change.
 */
#include "ui/canvas_fade_device_orientation.h"

#include "platform/core/fields.h"
#include "platform/input/screen.h"
#include "platform/log/log.h"
#include "ui/canvas_group_fade.h"

namespace vistel {

void CanvasFadeDeviceOrientation::Fields(FieldVisitor& v) {
    v("landscapeCanvases", landscapeCanvases);
    v("portraitCanvases", portraitCanvases);
    v("isLandscape", isLandscape);
}

void CanvasFadeDeviceOrientation::Start() {
    for (auto& f : portraitCanvases)
        if (f) f->Show();
    for (auto& f : landscapeCanvases)
        if (f) f->Hide();
    // Matches the state just shown; a screen that starts in landscape is faded over by the first
    // Update that can measure it.
    isLandscape = false;
}

void CanvasFadeDeviceOrientation::Update() {
    if (Screen::height() <= 0) return;  // no screen to measure yet
    // The float division matters: 1500 by 1000 gives 1.5, landscape, where a whole-number division
    // would give 1 and read as portrait.
    const bool landscape = float(Screen::width()) / float(Screen::height()) > 1;
    if (landscape == isLandscape) return;
    isLandscape = landscape;
    auto& out = landscape ? portraitCanvases : landscapeCanvases;
    auto& in = landscape ? landscapeCanvases : portraitCanvases;
    Log::Info(landscape ? "CanvasFadeDeviceOrientation : landscape" : "CanvasFadeDeviceOrientation : portrait");
    for (auto& f : out)
        if (f) f->FadeOut();
    for (auto& f : in)
        if (f) f->FadeIn();
}

}  // namespace vistel
