// Pictures of the overlay screens with the demo catalogue, in every language: the
// comparison of the first comparison tile, the speaker's technical data (its 2D screen),
// the start promotions, the help page, the legal screen over the speaker, and the error
// scene a memory failure leaves. Written to $VISTEL_TEST_SHOTS when it is set.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/demo_product_fixture.h"
#include "app/ui_help_menu.h"
#include "app/vistel_control.h"
#include "content/vistel_spec.h"
#include "content/vistel_spec_collection.h"
#include "content/vistel_ui_grid.h"
#include "content/vistel_ui_grid_panel.h"
#include "content/vistel_ui_image.h"
#include "menu/ui_grid_column.h"
#include "menu/ui_grid_control.h"
#include "menu/ui_grid_panel.h"
#include "menu/ui_promo_panel.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace vistel::test {
namespace {

class OverlayPictures : public DemoProductTest {
protected:
    // Every label under the object that shows something, for the language checks.
    static std::vector<std::string> Texts(const Object* root) {
        std::vector<std::string> out;
        for (const Text* t : root->GetComponentsInChildren<Text>())
            if (!t->text.empty()) out.push_back(t->text);
        return out;
    }
    static bool Contains(const std::vector<std::string>& texts, const std::string& s) {
        return std::find(texts.begin(), texts.end(), s) != texts.end();
    }
    // The speaker's "more" spec, which opens a 2D screen.
    static const VistelSpec* MoreSpec(const VistelConfig& config) {
        const VistelSpecCollection* specs = config.GetSpecs("speaker.sound");
        if (!specs) return nullptr;
        for (const auto& s : specs->specs)
            if (s.infoLink == 2) return &s;
        return nullptr;
    }
    // The promotions' pictures are decoded on a worker: frames are stepped until every
    // card shows its picture, however busy the machine is (30 s at the most).
    bool PromotionPicturesShown(const VistelControl& c) {
        const auto shown = [&] {
            for (const auto& panel : c.promoPanels)
                if (panel && panel->iconVistelUIImage && !panel->iconVistelUIImage->Ready()) return false;
            return true;
        };
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             !shown() && std::chrono::steady_clock::now() < until;) {
            Step(k60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return shown();
    }
};

TEST_F(OverlayPictures, EveryScreenInEveryLanguage) {
    struct Words {
        const char* language;
        const char* compare;
        const char* info;
        const char* help;
        const char* legal;
    };
    const std::vector<Words> words = {{"DE", "Vergleich", "Technische Daten", "So funktioniert's", "Rechtliche Hinweise"},
                                      {"EN", "Comparison", "Technical data", "How it works", "Legal notice"},
                                      {"ES", "Comparación", "Datos técnicos", "Cómo funciona", "Aviso legal"},
                                      {"PL", "Porównanie", "Dane techniczne", "Jak to działa", "Informacje prawne"}};
    for (const auto& w : words) {
        SCOPED_TRACE(w.language);
        const std::string lang = w.language;
        ASSERT_NO_FATAL_FAILURE(Open("vistel.speaker", lang));
        VistelControl& c = Control();
        const auto& config = VistelAssetLoader::Config();

        // The legal screen over the product.
        c.ShowLegal();
        Steps(30, k60);
        EXPECT_TRUE(Contains(Texts(c.legalCanvas->gameObject()), w.legal));
        Picture(lang + "_overlay_legal");
        c.HideLegal();

        // The 2D screen of the speaker's "more" spec.
        const VistelSpec* more = MoreSpec(*config);
        ASSERT_NE(more, nullptr);
        c.ShowTwoDee(more->screendata, "");
        Steps(30, k60);
        EXPECT_TRUE(Contains(Texts(c.twoDeeCanvas->gameObject()), w.info));
        Picture(lang + "_overlay_info");
        c.BackToProductIfLoaded();
        Steps(5, k60);
        EXPECT_FALSE(c.twoDeeCanvas->enabled()) << "back to the product";

        // The first comparison of the grid.
        const VistelUIGridPanel* compare = nullptr;
        for (const auto& column : config->grid->columns)
            for (const auto& panel : column.panels)
                if (!compare && panel.type == VistelUIGridPanelType::Compare) compare = &panel;
        ASSERT_NE(compare, nullptr);
        c.ShowProductCompare(*compare);
        Steps(30, k60);
        const auto compareTexts = Texts(c.compareCanvas->gameObject());
        EXPECT_TRUE(Contains(compareTexts, w.compare));
        EXPECT_TRUE(Contains(compareTexts, "Aurora / Halo"));
        Picture(lang + "_overlay_compare");

        // The start promotions.
        c.ShowPromoPanels("start");
        Steps(30, k60);
        EXPECT_EQ(c.promoPanels.size(), 2u);
        EXPECT_TRUE(PromotionPicturesShown(c)) << "every promotion shows its picture";
        Picture(lang + "_overlay_promo");
        c.ShowProductList();
        Steps(30, k60);

        // The help page over the list.
        ASSERT_NE(UIHelpMenu::Instance(), nullptr);
        UIHelpMenu::Instance()->ShowMenu(0);
        Steps(40, k60);
        EXPECT_TRUE(Contains(Texts(UIHelpMenu::Instance()->gameObject()->parent()), w.help));
        Picture(lang + "_overlay_help");
        UIHelpMenu::Instance()->CloseMenu();
        UIHelpMenu::Instance()->ShowOffline();
        Steps(40, k60);
        Picture(lang + "_overlay_offline");

        // The error scene.
        SceneManager::LoadScene("Offline Error");
        Steps(10, k60);
        Object* error = Find("OfflineError");
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(Texts(error).size(), 3u) << "the mark, the message and the button";
        Picture(lang + "_offline_error");
    }
}

Rect OnScreen(const Object* o) { return o ? RectTransform::Of(&o->transform())->ScreenRect() : Rect{}; }
// Rectangles that do not overlap (touching edges are apart).
bool Apart(const Rect& a, const Rect& b) {
    return a.xMax() <= b.x || b.xMax() <= a.x || a.yMax() <= b.y || b.yMax() <= a.y;
}
// Text of at least this many pixels reads comfortably on a phone held either way, and a
// button of this many pixels is a comfortable tap (the product screen's own buttons are
// about as large on a turned phone).
constexpr float kReadablePixels = 28;
constexpr float kTapPixels = 90;

// The screens that turn with the phone, on a wide and a tall phone held either way: the
// technical data, the comparison, the promotions, the list, and the help page and the
// offline notice over the list. On the list the current tile lies under the headline, and
// held half a column aside (as a drag leaves the grid before it snaps) the columns laid
// out around it still reach both edges of the screen; the promotions' cards lie whole on
// the screen.
TEST_F(OverlayPictures, TurningScreensOnPhonesHeldEitherWay) {
    struct Size {
        int width, height;
    };
    for (const char* language : {"DE", "EN", "ES", "PL"}) {
        SCOPED_TRACE(language);
        const std::string lang = language;
        ASSERT_NO_FATAL_FAILURE(Open("vistel.speaker", lang));
        VistelControl& c = Control();
        const auto& config = VistelAssetLoader::Config();
        const VistelSpec* more = MoreSpec(*config);
        ASSERT_NE(more, nullptr);
        const VistelUIGridPanel* compare = nullptr;
        for (const auto& column : config->grid->columns)
            for (const auto& panel : column.panels)
                if (!compare && panel.type == VistelUIGridPanelType::Compare) compare = &panel;
        ASSERT_NE(compare, nullptr);
        for (const Size screen : {Size{1080, 1920}, Size{1920, 1080}, Size{2340, 1080}, Size{1080, 2340}}) {
            const std::string name = lang + "_" + std::to_string(screen.width) + "x" + std::to_string(screen.height);
            SCOPED_TRACE(name);
            Turn(screen.width, screen.height);
            c.ShowTwoDee(more->screendata, "");
            Steps(30, k60);
            Picture(name + "_info");
            c.BackToProductIfLoaded();
            Steps(5, k60);
            c.ShowProductCompare(*compare);
            Steps(30, k60);
            Picture(name + "_compare");
            c.ShowPromoPanels("start");
            Steps(30, k60);
            EXPECT_TRUE(PromotionPicturesShown(c)) << "every promotion shows its picture";
            Picture(name + "_promo");
            // Every card whole on the screen, under the page's close button.
            const Rect close = OnScreen(Find("PromoPanelCanvas/Page/Close"));
            for (const auto& panel : c.promoPanels) {
                const Rect card = OnScreen(panel->gameObject());
                EXPECT_TRUE(card.x >= 0 && card.xMax() <= float(screen.width) && card.y >= 0 && card.yMax() <= close.y)
                    << "the card " << card.ToString() << " on the screen under the button " << close.ToString();
            }
            c.ShowProductList();
            Steps(60, k60);
            Picture(name + "_list");
            UIGridControl* grid = UIGridControl::Instance();
            ASSERT_NE(grid, nullptr);
            ASSERT_NE(grid->CurrentColumn(), nullptr);
            const Rect tile = OnScreen(grid->CurrentColumn()->panels.at(0)->gameObject());
            const Rect headline = OnScreen(Find("GridCanvas/ListPage/Content/Headline"));
            EXPECT_TRUE(tile.x >= 0 && tile.xMax() <= float(screen.width) && tile.y >= 0 && tile.yMax() <= headline.y)
                << "the current tile " << tile.ToString() << " on the screen under the headline " << headline.ToString();
            for (const float aside : {0.5f, -0.5f}) {
                grid->rootPosition = aside;
                Steps(90, k60);
                float left = 1e9f, right = -1e9f;
                for (const auto& column : grid->columns) {
                    if (!column->gameObject()->activeSelf() || column->panels.empty()) continue;
                    const Rect r = OnScreen(column->panels.front()->gameObject());
                    left = std::min(left, r.x);
                    right = std::max(right, r.xMax());
                }
                EXPECT_TRUE(left <= 0.5f && right >= float(screen.width) - 0.5f)
                    << "held " << aside << " columns aside the first row covers " << left << " ... " << right;
            }
            grid->rootPosition = 0;
            Steps(90, k60);
            UIHelpMenu::Instance()->ShowMenu(0);
            Steps(40, k60);
            Picture(name + "_help");
            // The page's texts readable and the button a comfortable tap on any screen.
            Object* page = Find("HelpCanvas/HelpPage/Content");
            ASSERT_NE(page, nullptr);
            for (const Text* t : page->GetComponentsInChildren<Text>()) {
                const float pixels = float(t->fontSize) * t->canvas()->effectiveScaleFactor();
                EXPECT_GE(pixels, kReadablePixels) << t->gameObject()->name() << " \"" << t->text << "\"";
            }
            const Rect button = OnScreen(Find("HelpCanvas/HelpButton"));
            EXPECT_TRUE(button.width >= kTapPixels && button.height >= kTapPixels) << "the help button " << button.ToString();
            const Rect texts = OnScreen(Find("HelpCanvas/HelpPage/Content/Texts"));
            for (const char* link : {"Language", "Legal", "Welcome"}) {
                const Rect r = OnScreen(Find(std::string("HelpCanvas/HelpPage/Content/") + link));
                EXPECT_TRUE(r.x >= 0 && r.xMax() <= float(screen.width) && r.y >= button.yMax() &&
                            r.yMax() <= float(screen.height) && Apart(r, texts) && Apart(r, button))
                    << link << " " << r.ToString() << " on the screen, clear of the texts " << texts.ToString()
                    << " and over the button " << button.ToString();
            }
            UIHelpMenu::Instance()->CloseMenu();
            UIHelpMenu::Instance()->ShowOffline();
            Steps(40, k60);
            Picture(name + "_offline");
            // The notice on the screen, clear of the help button, the list's headline and
            // every caption on it.
            const Rect notice = OnScreen(Find("HelpCanvas/OfflineNotice"));
            EXPECT_TRUE(notice.x >= 0 && notice.xMax() <= float(screen.width) && notice.y >= 0 &&
                        notice.yMax() <= headline.y && Apart(notice, button))
                << "the notice " << notice.ToString() << " under the headline " << headline.ToString()
                << ", clear of the button " << button.ToString();
            for (const auto& column : grid->columns) {
                if (!column->gameObject()->activeInHierarchy()) continue;
                for (const auto& panel : column->panels) {
                    const Transform* found = panel->gameObject()->transform().Find("Content/Caption");
                    ASSERT_NE(found, nullptr);
                    const Rect caption = OnScreen(found->gameObject());
                    EXPECT_TRUE(Apart(notice, caption))
                        << "the notice " << notice.ToString() << " clear of the caption " << caption.ToString();
                }
            }
            Steps(200, k60);
        }
        Turn(1080, 1920);
    }
}

}  // namespace
}  // namespace vistel::test
