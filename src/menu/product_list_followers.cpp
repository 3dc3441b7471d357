/*
 * Turns each follower's rule into fade calls: Update waits out a missing or busy fade and, where
 * asked, the scene load, then acts only on a difference.
 */
#include "menu/product_list_followers.h"

#include "app/vistel_control.h"
#include "platform/core/object.h"
#include "ui/canvas_group_fade.h"

namespace vistel {

bool HideOrbiterOverlayUI::Hide = false;

bool ProductListFollower::ListVisible() {
    VistelControl* control = VistelControl::Instance();
    return control && control->ListVisible();
}

void ProductListFollower::Start() { fade = GetComponent<CanvasGroupFade>(); }

void ProductListFollower::Update() {
    if (!fade || fade->Busy()) return;
    if (AfterSceneLoad() && !VistelControl::didLoadScene) return;
    const int wanted = Wanted();
    if (wanted < 0 || bool(wanted) == fade->Hidden()) return;
    if (wanted) fade->FadeOut();
    else fade->FadeIn();
}

// The clean view wins over the list; with the list visible outside it, the fade is left as it is.
int HideUICanvasGroupFade::Wanted() const {
    if (VistelControl::HideUI) return 1;
    return ListVisible() ? -1 : 0;
}

}  // namespace vistel
