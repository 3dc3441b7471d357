// The overlay screens (comparison, 2D information, promo panels, legal, language), the
// carousel dots and the back-to-list buttons.
#include <algorithm>

#include "analytics/vistel_analytics.h"
#include "app/deep_link_query.h"
#include "app/vistel_control.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "content/vistel_menu_compare_column.h"
#include "content/vistel_promo_panel_collection.h"
#include "content/vistel_ui_grid_panel.h"
#include "content/vistel_ui_image.h"
#include "i18n/vistel_text.h"
#include "menu/ui_promo_panel.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/input/screen.h"
#include "platform/log/log.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "product/vistel_product_control.h"
#include "ui/canvas_group_fade.h"

namespace vistel {

// The fields and texts of one of the two column screens.
struct VistelControl::ColumnScreen {
    const char* operation;  // "ShowProductCompare", "ShowTwoDee"
    const char* linePrefix;  // "compare", "twoDee"
    Canvas* canvas;
    ScrollRect* scroll;
    // The one pointer BuildColumns can't do without: when it is null the build stops with an
    // error, while a null canvas or scroll is just skipped.
    Transform* parent;
    // Indexed by the shape of a column: 0 for a single text line, 1 for two lines or none, 2 for
    // three or more. These vectors are references to the control's own members, so a ColumnScreen
    // must not outlive the control.
    const std::vector<Ref<Object>>& columnTemplates;
    Object* imageColumnTemplate;
    const std::vector<Ref<Object>>& imageTemplates;
    // Which of the three text sets is used depends on how many lines the column has, not on the
    // position of a line in it.
    const std::vector<Ref<Object>>& textOne;
    const std::vector<Ref<Object>>& textTwo;
    const std::vector<Ref<Object>>& textThree;
};

// The values are matched to the fields by position. Several neighbours share a type, so two
// swapped entries would still compile and show the wrong templates.
VistelControl::ColumnScreen VistelControl::CompareScreen() {
    return {"ShowProductCompare",
            "compare",
            compareCanvas.get(),
            compareScroll.get(),
            compareColumnParent.get(),
            compareColumnTemplates,
            compareColumnImageTemplate.get(),
            compareTemplateImageTemplates,
            compareTemplateTextTemplatesOne,
            compareTemplateTextTemplatesTwo,
            compareTemplateTextTemplatesThree};
}

VistelControl::ColumnScreen VistelControl::TwoDeeScreen() {
    return {"ShowTwoDee",
            "twoDee",
            twoDeeCanvas.get(),
            twoDeeScroll.get(),
            twoDeeColumnParent.get(),
            twoDeeColumnTemplates,
            twoDeeColumnImageTemplate.get(),
            twoDeeTemplateImageTemplates,
            twoDeeTemplateTextTemplatesOne,
            twoDeeTemplateTextTemplatesTwo,
            twoDeeTemplateTextTemplatesThree};
}

namespace {

// Gives null both for an index past the end and for an empty slot, so callers need only one check.
Object* TemplateAt(const std::vector<Ref<Object>>& templates, size_t i) {
    return i < templates.size() ? templates[i].get() : nullptr;
}

// The line template for a line's number: the nearest one there is.
int32_t Nearest(int32_t number, size_t count) { return std::clamp<int32_t>(number, 0, int32_t(count) - 1); }

}  // namespace

// Fills one of the two column screens from scratch. The line count of each column picks its column
// template and text set, then each line becomes a text cell or, when it has an icon, an image
// cell. A missing template skips that column or line only, and the rest is still built.
void VistelControl::BuildColumns(const ColumnScreen& screen, const std::vector<VistelMenuCompareColumn>& columns) {
    // 1.
    if (gridCanvas) gridCanvas->SetEnabled(false);
    if (!screen.parent) {
        Log::Error("Vistel {0}: no column parent", screen.operation);
        return;
    }
    // Columns of the previous showing hang under the same parent and would otherwise stay beside
    // the new ones.
    DestroyChildren(screen.parent->gameObject());
    // 2.
    for (size_t j = 0; j < columns.size(); ++j) {
        const auto& lines = columns[j].lines;
        const size_t n = lines.size();
        // The default serves two lines and also none: an empty column still gets template 1, with
        // no cells in it. Four lines take the same path as three.
        const std::vector<Ref<Object>>* texts = &screen.textTwo;
        Object* columnTemplate = TemplateAt(screen.columnTemplates, 1);
        if (n > 2) {
            texts = &screen.textThree;
            columnTemplate = TemplateAt(screen.columnTemplates, 2);
        } else if (n == 1) {
            texts = &screen.textOne;
            // A lone line with an icon gets the image column; a lone text line gets column
            // template 0.
            columnTemplate =
                lines[0].icon.empty() ? TemplateAt(screen.columnTemplates, 0) : screen.imageColumnTemplate;
        }
        if (!columnTemplate) {
            Log::Error("Vistel {0}: no column template for {1} lines", screen.operation, n);
            continue;
        }
        Object* column = Instantiate(columnTemplate, screen.parent);
        for (size_t i = 0; i < n; ++i) {
            const VistelMenuCompareLine& line = lines[i];
            if (line.icon.empty()) {
                // Nearest needs at least one template: with a count of 0 its upper bound would be
                // -1, below the lower bound 0, which std::clamp does not allow.
                if (texts->empty()) {
                    Log::Error("Vistel {0}: no text line templates", screen.operation);
                    continue;
                }
                // With three templates, an index of 5 becomes 2 and -1 becomes 0, so a wrong index
                // in the content still shows a line.
                const int32_t c = Nearest(line.templateIndex, texts->size());
                Log::Info(std::string("Vistel ") + screen.operation + " text {0}({1}) / {2}", c, line.templateIndex,
                          texts->size());
                Object* cell = TemplateAt(*texts, size_t(c));
                if (!cell) continue;
                Object* made = Instantiate(cell, &column->transform());
                // A key wins over a literal text: when a line has both, its text is not used.
                if (!line.bodyKey.empty()) {
                    if (auto* localized = made->GetComponentInChildren<VistelText>(true)) {
                        localized->key = line.bodyKey;
                        localized->Apply();
                    }
                } else if (line.text.empty()) {
                    // Both numbers count from 0, so the third line of the second comparison column
                    // is reported as "compare #1.line #2". The cell is already made and stays as
                    // its template has it.
                    Log::Error(std::string(screen.linePrefix) + " #" + std::to_string(j) + ".line #" +
                               std::to_string(i) + " has no text or bodykey");
                } else if (auto* label = made->GetComponentInChildren<Text>(true)) {
                    label->text = line.text;
                    // A text of its own, not a key: a language change must not blank it.
                    if (auto* localized = made->GetComponentInChildren<VistelText>(true)) Destroy(localized);
                }
            } else {
                if (screen.imageTemplates.empty()) {
                    Log::Error("Vistel {0}: no image line templates", screen.operation);
                    continue;
                }
                const int32_t c = Nearest(line.templateIndex, screen.imageTemplates.size());
                Log::Info(std::string("Vistel ") + screen.operation + " image {0}({1}) / {2}", c, line.templateIndex,
                          screen.imageTemplates.size());
                Object* cell = TemplateAt(screen.imageTemplates, size_t(c));
                if (!cell) continue;
                Object* made = Instantiate(cell, &column->transform());
                if (auto* image = made->GetComponentInChildren<VistelUIImage>(true)) {
                    image->filename = line.icon;
                    image->Apply();
                }
            }
        }
    }
    // 3.
    Screen::SetOrientation(ScreenOrientation::AutoRotation);
    // Set before the canvas is enabled, so the screen does not open at the place where it was last
    // left.
    if (screen.scroll) screen.scroll->SetNormalizedPosition(Vec2{1, 1});
    if (screen.canvas) screen.canvas->SetEnabled(true);
    Log::Info(std::string("Vistel ") + screen.operation);
    // SetMode may have faded the drops in for a mode with rain; they must not go on over this
    // screen.
    DropsFadeOut();
}

void VistelControl::ShowProductCompare(const VistelUIGridPanel& block) {
    ShowProductCompare(block.compares, block.compareName);
}

// The name goes only to analytics; the screen is built from the columns alone.
void VistelControl::ShowProductCompare(const std::vector<VistelMenuCompareColumn>& compares,
                                       const std::string& compareName) {
    BuildColumns(CompareScreen(), compares);
    VistelAnalytics::SendCompare(compareName);
}

void VistelControl::ShowTwoDee(const std::vector<VistelMenuCompareColumn>& columns, const std::string& screenName) {
    BuildColumns(TwoDeeScreen(), columns);
    VistelAnalytics::SendExtraInfo(screenName);
}

// While the config is not ready, nothing is touched and the panels already there stay. Once it is
// ready, the old panels go before the lookup, so an unknown name leaves none behind and does not
// enable the canvas.
void VistelControl::ShowPromoPanels(const std::string& promoName) {
    // 1.
    if (!VistelAssetLoader::ConfigReady()) return;
    // 2.
    deepLinkLoadPromoWasActive = false;
    if (promoPanelParent) DestroyChildren(promoPanelParent->gameObject());
    promoPanels.clear();
    // 3.
    const auto& config = VistelAssetLoader::Config();
    const VistelPromoPanelCollection* collection = config ? config->GetPromoPanel(promoName) : nullptr;
    if (!collection) {
        Log::Warning("Vistel VistelPromoPanel ShowPromoPanels : no promo collection " + PrintableLinkText(promoName));
        return;
    }
    // 4.
    Log::Info("Vistel VistelPromoPanel ShowPromoPanels : " + collection->name + " : count " +
              std::to_string(collection->promos.size()));
    if (promoPanelCanvas) promoPanelCanvas->SetEnabled(true);
    // 5.
    for (const VistelPromoPanel& promo : collection->promos) {
        // Unlike the column lines, the index is not moved to the nearest template: with four
        // templates, index 4 gives no panel, where Nearest would give 3.
        Object* original = promo.templateIndex >= 0 ? TemplateAt(promoPanelTemplates, size_t(promo.templateIndex))
                                                    : nullptr;
        if (!original || !promoPanelParent) continue;
        Object* made = Instantiate(original, promoPanelParent.get());
        // Only objects that carry a UIPromoPanel get data and are listed, so promoPanels can be
        // shorter than the collection.
        if (auto* panel = made->GetComponent<UIPromoPanel>()) {
            panel->SetData(promo);
            promoPanels.push_back(panel);
        }
    }
}

void VistelControl::ShowPromo() {
    if (promoFade) promoFade->FadeIn();
}

void VistelControl::ShowLegal() {
    Log::Info("VistelControl.ShowLegal");
    // Has to come before the canvas is enabled, because SetMode itself disables the legal canvas
    // when it applies a mode.
    SetMode(ModeNone);
    // Read before portrait is requested, or HideLegal would restore portrait. The legal and
    // language screens share this one saved value, so one must be hidden before the other is
    // shown.
    prevOrientation = Screen::requestedOrientation();
    Screen::SetOrientation(ScreenOrientation::Portrait);
    if (legalCanvas) legalCanvas->SetEnabled(true);
}

void VistelControl::HideLegal() {
    Log::Info("VistelControl.HideLegal");
    if (legalCanvas) legalCanvas->SetEnabled(false);
    Screen::SetOrientation(prevOrientation);
}

void VistelControl::ShowLang() {
    Log::Info("VistelControl.ShowLang");
    // Has to come before ShowLoaderCache, because SetMode hides the loader cache when it applies a
    // mode.
    SetMode(ModeNone);
    prevOrientation = Screen::requestedOrientation();
    Screen::SetOrientation(ScreenOrientation::Portrait);
    langVisible = true;
    if (auto* loader = VistelAssetLoader::Instance()) {
        loader->ShowLoaderCache();
        if (loader->langEditCanvasFade) loader->langEditCanvasFade->Show();
    }
}

void VistelControl::HideLang() {
    Log::Info("VistelControl.HideLang");
    langVisible = false;
    if (auto* loader = VistelAssetLoader::Instance()) {
        if (loader->langEditCanvasFade) loader->langEditCanvasFade->Hide();
        loader->HideLoaderCache();
    }
    // Outside the loader check, so the orientation comes back even when there is no loader.
    Screen::SetOrientation(prevOrientation);
}

// ---- carousel dots

void VistelControl::ClearCarouselDots() {
    auto* product = VistelProductControl::Instance();
    if (!product) return;
    if (product->carouselParent) DestroyChildren(product->carouselParent->gameObject());
    // These images sit on the dots just destroyed, so the list is emptied along with them and
    // UpdateDots has nothing old to paint.
    dotImages.clear();
    if (product->carouselFade) product->carouselFade->FadeOut();
}

// ClearCarouselDots starts the fade-out of the carousel, so the fade-in has to come after it, at
// the end.
void VistelControl::BuildCarouselDots(int32_t count) {
    auto* product = VistelProductControl::Instance();
    if (!product) return;
    Log::Info("BuildCarouselDots {0}", count);
    ClearCarouselDots();
    if (dotTemplate && product->carouselParent) {
        for (int32_t i = 0; i < count; ++i) {
            Object* dot = Instantiate(dotTemplate.get(), product->carouselParent.get());
            Image* image = dot->GetComponent<Image>();
            if (!image) image = dot->GetComponentInChildren<Image>(true);
            // Pushed even when null, so that entry i always belongs to slide i; UpdateDots skips
            // the null ones.
            dotImages.push_back(image);
        }
    }
    UpdateDots();
    if (count > 0 && product->carouselFade) product->carouselFade->FadeIn();
}

void VistelControl::UpdateDots() {
    for (size_t i = 0; i < dotImages.size(); ++i) {
        Image* image = dotImages[i].get();
        if (!image) continue;
        // With three dots and CameraGalleryNum at 1, the sprites are empty, full, empty. A number
        // outside the list leaves all dots empty.
        const auto& sprite = int32_t(i) == CameraGalleryNum ? fullDot : emptyDot;
        if (image->sprite != sprite) image->sprite = sprite;
    }
}

// ---- back-to-list buttons

void VistelControl::EnableBackList(bool enable) {
    if (auto* control = Instance()) {
        for (auto& f : control->backListFades) {
            if (!f) continue;
            if (enable) f->FadeIn();
            else f->FadeOut();
        }
    }
}

// A later call does not cancel an earlier one: true and then false in quick succession both run,
// each after its own wait.
void VistelControl::EnableBackListDelayed(bool enable) {
    if (auto* control = Instance()) control->StartCoroutine(control->DoEnableBackListDelayed(enable));
}

Routine VistelControl::DoEnableBackListDelayed(bool enable) {
    co_await WaitForSeconds(0.1);
    // Looks the control up again after the wait, and overrides whatever EnableBackList was told
    // directly in the meantime.
    EnableBackList(enable);
}

}  // namespace vistel
