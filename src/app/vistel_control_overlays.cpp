// The overlay screens (comparison, 2D information, promo panels, legal, language), the
// carousel dots and the back-to-list buttons. The screens are not part of this build
// yet: each operation says so; the legal canvas is switched as it is.
#include "app/vistel_control.h"

#include "content/vistel_menu_compare_column.h"
#include "platform/log/log.h"
#include "platform/ui/canvas.h"
#include "ui/canvas_group_fade.h"

namespace vistel {

void VistelControl::ShowProductCompare(const std::vector<VistelMenuCompareColumn>& compares,
                                       const std::string& compareName) {
    Log::Warning("VistelControl.ShowProductCompare {0} ({1} columns): the comparison screen is not there yet",
                 compareName, compares.size());
}

void VistelControl::ShowPromoPanels(const std::string& promoName) {
    Log::Warning("VistelControl.ShowPromoPanels {0}: the promo panels are not there yet", promoName);
}

void VistelControl::ShowPromo() {
    if (promoFade) promoFade->FadeIn();
}

void VistelControl::ShowLegal() {
    Log::Info("VistelControl.ShowLegal");
    SetMode(ModeNone);
    if (legalCanvas) legalCanvas->SetEnabled(true);
}

void VistelControl::HideLegal() {
    Log::Info("VistelControl.HideLegal");
    if (legalCanvas) legalCanvas->SetEnabled(false);
}

void VistelControl::ShowLang() { Log::Warning("VistelControl.ShowLang: the language screen is not there yet"); }

void VistelControl::HideLang() { Log::Warning("VistelControl.HideLang: the language screen is not there yet"); }

void VistelControl::ClearCarouselDots() {}

void VistelControl::BuildCarouselDots(int32_t count) {
    Log::Info("VistelControl.BuildCarouselDots {0}: the carousel dots are not there yet", count);
}

void VistelControl::UpdateDots() {}

void VistelControl::EnableBackList(bool enable) {
    if (auto* control = Instance()) {
        for (auto& f : control->backListFades) {
            if (!f) continue;
            if (enable) f->FadeIn();
            else f->FadeOut();
        }
    }
}

void VistelControl::EnableBackListDelayed(bool enable) {
    Log::Warning("VistelControl.EnableBackListDelayed {0}: not there yet", enable);
}

}  // namespace vistel
