/*
 * Fills one promotion tile from a record and passes its press on to the application controller.
 * Awake blanks the tile, SetData then shows the headline, text, icon and button that the record
 * has content for, and OnPressPromo works from the copy of the record that SetData stored. Widget
 * references may be unset in the template, so each is checked before use.
 */
#include "menu/ui_promo_panel.h"

#include "app/vistel_control.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "content/vistel_ui_image.h"
#include "menu/ui_grid_loaders.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace vistel {

namespace {

// Accepts null, so callers can pass an unset reference, and leaves an object alone that is already
// in the wanted state.
void SetActive(Object* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}

// Without a configuration the result is empty, which SetData takes as nothing to show and hides
// the element.
std::string Lookup(const std::string& key) {
    const auto& config = VistelAssetLoader::Config();
    return config ? config->GetString(key, "") : std::string();
}

}  // namespace

void UIPromoPanel::Fields(FieldVisitor& v) {
    v("button", button);
    v("fullGroup", fullGroup);
    v("group", group);
    v("icon", icon);
    v("iconVistelUIImage", iconVistelUIImage);
    v("verticalLayoutGroup", verticalLayoutGroup);
    v("headText", headText);
    v("bodyText", bodyText);
    v("buttonText", buttonText);
    v("textButton", textButton);
    v("assetLoader", assetLoader);
}

bool UIPromoPanel::OnMessage(std::string_view name, const MessageArg&) {
    if (name != "OnPressPromo") return false;
    OnPressPromo();
    return true;
}

void UIPromoPanel::Awake() {
    rect = RectTransform::Of(transform());
    if (assetLoader) SetActive(assetLoader->gameObject(), false);
    SetActive(icon.get(), false);
    SetActive(textButton.get(), false);
    if (headText) SetActive(headText->gameObject(), false);
    if (bodyText) {
        SetActive(bodyText->gameObject(), false);
        bodyText->text.clear();
    }
    if (buttonText) buttonText->text.clear();
}

void UIPromoPanel::SetData(const VistelPromoPanel& data) {
    promoPanelData = data;
    // Reset on each call, so the top alignment set below for a record with an icon does not carry
    // over to a later one without.
    if (verticalLayoutGroup) verticalLayoutGroup->childAlignment = TextAnchor::MiddleCenter;
    if (!data.icon.empty()) {
        SetActive(icon.get(), true);
        if (iconVistelUIImage) {
            iconVistelUIImage->filename = data.icon;
            iconVistelUIImage->Apply();
        }
        if (verticalLayoutGroup) verticalLayoutGroup->childAlignment = TextAnchor::UpperCenter;
    }
    if (headText) {
        headText->text = Lookup(data.headlineKey);
        SetActive(headText->gameObject(), !headText->text.empty());
    }
    if (bodyText) {
        bodyText->text = Lookup(data.textKey);
        SetActive(bodyText->gameObject(), !bodyText->text.empty());
    }
    // Looked up even when buttonText is unset, because the caption also decides whether the button
    // is shown.
    const std::string caption = Lookup(data.buttonTextKey);
    if (buttonText) buttonText->text = caption;
    SetActive(textButton.get(), !caption.empty());
    Log::Info("UIPromoPanel SetData {0}", data.ToString());
}

void UIPromoPanel::OnPressPromo() {
    Log::Info("UIPromoPanel OnPressPromo {0}", promoPanelData.ToString());
    VistelControl* control = VistelControl::Instance();
    if (!control) return;
    // The flag and the feature are set before LoadProduct, so they are already in place when the
    // load starts.
    control->deepLinkLoadProductWasActive = true;
    control->deepLinkProdFeature = promoPanelData.feature;
    control->LoadProduct(promoPanelData.product);
}

}  // namespace vistel
