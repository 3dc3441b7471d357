// Handing a loaded product to the controller: clearing the previous product's buttons
// and overlay lists, building one row of mode buttons per button root, and entering
// the first mode.
#include "app/vistel_control.h"

#include <algorithm>

#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "i18n/vistel_text.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/input/screen.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "product/vistel_feature.h"
#include "product/vistel_product_control.h"
#include "ui/canvas_group_fade.h"
#include "ui/canvas_group_scale.h"

namespace vistel {

namespace {

template <class T>
void AddOnce(std::vector<Ref<T>>& list, const Ref<T>& item) {
    if (item && std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

void VistelControl::ApplyLinkFeature() {
    const bool requested = deepLinkLoadProductWasActive && deepLinkProdFeature >= 0;
    deepLinkLoadProductWasActive = false;
    if (!requested) {
        SetMode(ModeNone);
        return;
    }
    // The number comes from a link or a promotion: a mode the product does not have would
    // leave it without a feature (no overlays, the previous product's headline).
    const bool exists = std::any_of(sceneFeatures.begin(), sceneFeatures.end(), [&](const Ref<VistelFeature>& f) {
        return f && f->mode == deepLinkProdFeature;
    });
    if (exists) {
        SetMode(deepLinkProdFeature);
        return;
    }
    Log::Warning("InitProduct : {0} has no feature {1}, base mode instead", VistelAssetLoader::LoadedProduct,
                 deepLinkProdFeature);
    SetMode(ModeNone);
}

void VistelControl::PrepareScene() {
    Log::Info("Vistel prepare scene...");
    for (auto& root : uiButtonRoots)
        if (root) DestroyChildren(root->gameObject());
    uiButtons.clear();
    uiModeButtons.clear();
    allFades.clear();
    allScales.clear();
    CameraGalleryNum = CameraGalleryNumRaw = -1;
}

void VistelControl::InitProduct(const std::vector<Ref<VistelFeature>>& features) {
    // 1. The product's features, and the scene prepared for them.
    Log::Info("InitProduct : {0} states", features.size());
    sceneFeatures = features;
    PrepareScene();
    // 2. A button per selectable feature with an icon in every row; every overlay once.
    for (const auto& ref : features) {
        VistelFeature* feature = ref.get();
        if (!feature) continue;
        if (feature->isFeature && feature->Icon() && uiButtonTemplate) {
            const int32_t featureMode = feature->mode;
            for (auto& root : uiButtonRoots) {
                if (!root) continue;
                Button* button = Instantiate(uiButtonTemplate.get(), root.get());
                if (!button) continue;
                if (Transform* icon = button->transform()->Find("icon"))
                    if (auto* image = icon->gameObject()->GetComponent<Image>()) image->sprite = feature->Icon();
                button->onClick.Add([this, featureMode] {
                    Log::Info("uiButton click : new mode #{0}", featureMode);
                    // The pointer made the button the selection, whose tint would cover
                    // the selected mode's colour; a touch screen has no focus to show.
                    EventSystem::SetSelectedGameObject(nullptr);
                    SetMode(featureMode);
                });
                uiButtons.emplace_back(button);
                uiModeButtons[featureMode].emplace_back(button);
            }
        }
        for (auto& f : feature->fades) AddOnce(allFades, f);
        for (auto& f : feature->delayedFades) AddOnce(allFades, f);
        for (auto& s : feature->scales) AddOnce(allScales, s);
        for (auto& s : feature->delayedScales) AddOnce(allScales, s);
    }
    // 3. The extra buttons after the mode buttons.
    for (auto& root : uiButtonRoots) {
        if (!root) continue;
        for (auto& extra : uiExtraButtonTemplates)
            if (extra) Instantiate(extra.get(), root.get());
    }
    // 4. The product's disclaimer.
    auto* product = VistelProductControl::Instance();
    if (!product || product->legalKey.empty()) {
        Log::Error("NO product disclaimer key");
        for (auto& f : legalButtonFades)
            if (f) f->Hide();
    } else {
        if (legalText) {
            legalText->key = product->legalKey;
            legalText->Apply();
        }
        if (uiLegalButtonTemplate) {
            for (auto& root : uiButtonRoots)
                if (root) Instantiate(uiLegalButtonTemplate.get(), root.get());
        }
    }
    // 5. Any orientation from now on; the product is initialised.
    Screen::SetOrientation(ScreenOrientation::AutoRotation);
    didInitProduct = true;
    // 6. The first mode: a deep link's feature, else the base mode.
    ApplyLinkFeature();
    // 7. In AR the buttons wait until the product has been placed.
    if (isCameraInstanceAR && !s_markerFound) {
        for (auto& b : uiButtons)
            if (b) b->interactable = false;
    } else {
        for (auto& b : uiButtons)
            if (b) b->interactable = true;
        ToggleRoomScan(false);
    }
}

void VistelControl::InitMultiDeviceExperience() {
    Log::Info("InitMultiDeviceExperience");
    Screen::SetOrientation(ScreenOrientation::AutoRotation);
    didInitProduct = true;
    if (!isCameraInstanceAR || s_markerFound) ToggleRoomScan(false);
    if (legalCanvas) legalCanvas->SetEnabled(false);
    CloseProductList();
    if (auto* loader = VistelAssetLoader::Instance()) loader->HideLoaderCache();
    DropsFadeOut();
    SetMode(ModeNone);
    std::string head, key;
    if (VistelFeature* feature = currentFeature.get()) {
        key = feature->headlineKey;
        const auto& config = VistelAssetLoader::Config();
        head = config ? config->GetString(feature->headlineKey, feature->headline) : feature->headline;
    }
    SetHeadline(head);
    Log::Info("InitMultiDeviceExperience title:'" + head + "' key: " + key);
}

}  // namespace vistel
