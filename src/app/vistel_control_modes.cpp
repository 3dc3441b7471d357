// Modes: applying a mode to the loaded product (buttons, feature, spec lists, dots,
// overlays, turning rules, headline, analytics), the delayed fade-in, and the clean view.
#include <algorithm>

#include "analytics/vistel_analytics.h"
#include "app/vistel_control.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "content/vistel_media_gallery.h"
#include "content/vistel_spec_collection.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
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

template <class T>
bool Contains(const std::vector<Ref<T>>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

Image* ChildImage(const Button& button, std::string_view name) {
    Transform* child = button.transform()->Find(name);
    return child ? child->gameObject()->GetComponent<Image>() : nullptr;
}

Image* Background(const Button& button) {
    if (auto* image = dynamic_cast<Image*>(button.targetGraphic.get())) return image;
    return button.GetComponent<Image>();
}

}  // namespace

void VistelControl::SetMode(int32_t m) {
    // 1. Only with a product, and only for a new mode.
    if (!VistelProductControl::Instance()) return;
    if (m >= 0 && m == mode) return;
    // 2. No video of the last mode goes on.
    ProductClearVideo();
    // 3. The mode; a negative one is the base mode.
    mode = m < 0 ? 0 : m;
    Log::Info("VistelProductControl mode {0}", mode);
    // 4. The mode buttons show it.
    PaintModeButtons();
    // 5. The last mode's dots and specification items go.
    ClearCarouselDots();
    for (auto& spec : specInstances)
        if (spec) Destroy(spec.get());
    specInstances.clear();
    // 6. Nothing of the last mode is in use any more.
    enableModeRotate = false;
    usedFades.clear();
    usedScales.clear();
    stateValid = false;
    // 7. The first feature of the mode wins.
    for (auto& f : sceneFeatures) {
        if (f && f->mode == mode) {
            currentFeature = f;
            stateValid = true;
            break;
        }
    }
    bool rain = false;
    if (stateValid) {
        VistelFeature& feature = *currentFeature;
        const auto& config = VistelAssetLoader::Config();
        // 8.1 Carousel dots for a gallery of two or more slides.
        ClearCarouselDots();
        if (!feature.mediaGallery.empty() && config) {
            const VistelMediaGallery* gallery = config->GetMediaGallery(feature.mediaGallery);
            if (gallery && gallery->slides.size() >= 2 && feature.showDots)
                BuildCarouselDots(static_cast<int32_t>(gallery->slides.size()));
        }
        // 8.2
        BuildSpecLists(feature);
        // 8.3
        for (auto& f : feature.fades) AddOnce(usedFades, f);
        for (auto& f : feature.delayedFades) AddOnce(usedFades, f);
        for (auto& s : feature.scales) AddOnce(usedScales, s);
        for (auto& s : feature.delayedScales) AddOnce(usedScales, s);
        // 8.4
        enableUserModeRotate = !feature.noUserRotation;
        enableModeRotate = !feature.noRotation;
        currentOffset = feature.rootOffset;
        showFront = feature.showFront;
        targetAngle = feature.targetAngle;
        targetAngleTolerance = feature.targetAngleTolerance;
        SetCatalogDisableTextUpdate(feature.disableCatalogTextUpdate);
        rain = feature.rain;
        // 8.5
        VistelAnalytics::SendProductFeature(VistelAssetLoader::LoadedProduct, feature.gameObject()->name());
        // 8.6
        Log::Info("VistelProductControl state applied {0}", feature.mode);
    } else {
        // 9. The product is not turned while the state is invalid.
        Log::Error("VistelProductControl invalid state : {0}", mode);
    }
    // 10. What the current feature does not list fades out; its own fades are left as they are.
    for (auto& f : allFades)
        if (f && !Contains(usedFades, f.get())) f->FadeOut();
    for (auto& s : allScales)
        if (s && !Contains(usedScales, s.get())) s->FadeOut();
    // 11. The new mode's overlays fade in.
    StartCoroutine(WaitForFadeIn());
    // 12. No legal screen, product list or loader over the product.
    if (legalCanvas) legalCanvas->SetEnabled(false);
    CloseProductList();
    if (auto* loader = VistelAssetLoader::Instance()) loader->HideLoaderCache();
    // 13. The drops follow the mode.
    if (rain) DropsFadeIn();
    else DropsFadeOut();
}

void VistelControl::SetModeNone() { SetMode(ModeNone); }

void VistelControl::PaintModeButtons() {
    for (auto& [k, buttons] : uiModeButtons) {
        const bool selected = k == mode;
        for (auto& ref : buttons) {
            Button* button = ref.get();
            if (!button) continue;
            Image* icon = ChildImage(*button, "icon");
            Image* circle = ChildImage(*button, "circle");
            if (icon) icon->color = Color::White();
            if (circle) circle->color = Color::White();
            ColorBlock colors = button->colors;
            Image* background = Background(*button);
            if (background) background->sprite = selected ? btnSpriteDot : btnSpriteOutline;
            colors.normalColor = selected ? buttonColorSelected : buttonColorDefault;
            if (selected) {
                if (icon) icon->color = Color::Black();
                if (circle) circle->color = Color::Clear();
            }
            button->colors = colors;
        }
    }
}

void VistelControl::BuildSpecLists(const VistelFeature& feature) {
    const auto& config = VistelAssetLoader::Config();
    for (const auto& pair : feature.specParents) {
        if (pair.collection.empty()) continue;
        Log::Info("Displaying specs collection {0}", pair.collection);
        const VistelSpecCollection* collection = config ? config->GetSpecs(pair.collection) : nullptr;
        if (!collection || collection->specs.empty()) {
            Log::Error("Displaying specs FAILED : {0} not found", pair.collection);
            continue;
        }
        if (!pair.parent) {
            Log::Error("Displaying specs FAILED : {0} has not rectTransform defined.", pair.collection);
            continue;
        }
        Log::Info("Displaying specs {0} items", collection->specs.size());
        if (specTemplates.empty()) {
            Log::Error("Displaying specs FAILED : {0} has no row templates in the main scene.", pair.collection);
            continue;
        }
        for (const auto& spec : collection->specs) {
            const int last = static_cast<int>(specTemplates.size()) - 1;
            const int index = std::clamp(static_cast<int>(spec.templateIndex), 0, last);
            Object* row = Instantiate(specTemplates[index].get(), pair.parent.get());
            if (!row) continue;
            SetSpecOn(row, spec);
            specInstances.emplace_back(row);
        }
    }
}

Routine VistelControl::WaitForFadeIn() {
    // 1. The back fades out while the mode changes.
    if (!stateValid) co_return;
    for (auto& f : backFades)
        if (f) f->FadeOut();
    co_await WaitForSeconds{fadeInDelay};
    // A later change may have left no valid feature: then nothing fades in.
    VistelFeature* feature = currentFeature.get();
    if (!stateValid || !feature) co_return;
    // 2. The mode's headline.
    const auto& config = VistelAssetLoader::Config();
    SetHeadline(config ? config->GetString(feature->headlineKey, feature->headline) : feature->headline);
    // 3. The product prepares its next mode.
    ProductPrepareNextMode();
    // 4. The mode's own fades in, some after a delay.
    for (auto& f : feature->fades)
        if (f) f->FadeIn();
    for (auto& f : feature->delayedFades)
        if (f) f->FadeIn(feature->delayedFadeDelay);
    for (auto& s : feature->scales)
        if (s) s->FadeIn();
    for (auto& s : feature->delayedScales)
        if (s) s->FadeIn(feature->delayedFadeDelay);
    // 5. The back again.
    for (auto& f : backFades)
        if (f) f->FadeIn();
    // 6. The first slide, and its dot.
    ProductSelectSlide(0);
    UpdateDots();
}

void VistelControl::SetHeadline(const std::string& head) {
    for (auto& h : headlines)
        if (h) h->text = head;
}

void VistelControl::ToggleHideUI() {
    HideUI = !HideUI;
    if (HideUI) SetMode(ModeNone);
    Log::Info(HideUI ? "UI hidden" : "UI shown");
}

}  // namespace vistel
