/*
 * Runs the help menu from two values: closedMenu, and currentFade, the index of the open page.
 * ShowMenu, ToggleMenu and CloseMenu change them and then call Refresh, which brings the page
 * fades and the two button images in line. Update separately picks the button's tint from
 * closedMenu and the promo layer. The offline notice runs in its own routine and leaves the menu
 * state alone. Stored button calls arrive by name through OnMessage.
 */
#include "app/ui_help_menu.h"

#include "app/vistel_control.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_rect.h"
#include "ui/canvas_group_fade.h"

namespace vistel {

Ref<UIHelpMenu> UIHelpMenu::s_instance;

void UIHelpMenu::Fields(FieldVisitor& v) {
    v("fades", fades);
    v("scrolls", scrolls);
    v("currentFade", currentFade);
    v("circImage", circImage);
    v("onImage", onImage);
    v("offImage", offImage);
    v("isWhite", isWhite);
    v("offlineFade", offlineFade);
}

void UIHelpMenu::Awake() { s_instance = this; }

void UIHelpMenu::OnDestroy() {
    // Clears the reference only if it still points here, since a later Awake may have put another
    // menu in its place.
    if (s_instance.get() == this) s_instance.reset();
}

void UIHelpMenu::Start() {
    closedMenu = true;
    if (onImage) onImage->SetEnabled(true);
    if (offImage) offImage->SetEnabled(false);
}

void UIHelpMenu::Update() {
    // White over the product view while the menu is closed; black over the promo layer.
    const VistelControl* control = VistelControl::Instance();
    const bool promoShown = control && control->promoFade && !control->promoFade->Hidden();
    const bool white = promoShown ? false : closedMenu;
    // Tints on a change only, so the stored isWhite has to match the colours the images have in
    // the scene.
    if (white != isWhite) Tint(white);
}

void UIHelpMenu::Tint(bool white) {
    isWhite = white;
    const Color c = white ? Color::White() : Color::Black();
    for (Image* image : {circImage.get(), onImage.get(), offImage.get()})
        if (image && image->color != c) image->color = c;
}

void UIHelpMenu::ScrollToTop() {
    for (auto& s : scrolls)
        if (s) s->SetVerticalNormalizedPosition(1);
}

void UIHelpMenu::Refresh() {
    for (size_t i = 0; i < fades.size(); ++i) {
        CanvasGroupFade* page = fades[i].get();
        if (!page) continue;
        // An index outside fades opens no page: ShowMenu(5) with three pages fades all three out,
        // while the button still shows the open state.
        if (!closedMenu && int32_t(i) == currentFade) page->FadeIn();
        else page->FadeOut();
    }
    if (onImage) onImage->SetEnabled(closedMenu);
    if (offImage) offImage->SetEnabled(!closedMenu);
}

void UIHelpMenu::ShowMenu(int32_t next) {
    closedMenu = false;
    currentFade = next;
    ScrollToTop();
    Refresh();
}

void UIHelpMenu::ToggleMenu() {
    closedMenu = !closedMenu;
    ScrollToTop();
    // Opening by the toggle starts at page 0, whichever page was open last.
    currentFade = 0;
    Refresh();
}

void UIHelpMenu::CloseMenu() {
    closedMenu = true;
    currentFade = 0;
    ScrollToTop();
    Refresh();
}

void UIHelpMenu::ShowOffline() { StartCoroutine(AnimateOffline()); }

Routine UIHelpMenu::AnimateOffline() {
    if (offlineFade) offlineFade->FadeIn();
    // The two seconds count from the start of the fade-in.
    co_await WaitForSeconds(2);
    if (offlineFade) offlineFade->FadeOut();
}

bool UIHelpMenu::OnMessage(std::string_view name, const MessageArg& arg) {
    if (name == "ShowMenu") ShowMenu(static_cast<int32_t>(ArgInt(arg)));
    else if (name == "ToggleMenu") ToggleMenu();
    else if (name == "CloseMenu") CloseMenu();
    else if (name == "ShowOffline") ShowOffline();
    else return false;
    return true;
}

}  // namespace vistel
