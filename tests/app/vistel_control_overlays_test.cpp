// The overlay screens of the real main scene built from small configurations: the
// comparison and 2D screens' column and line templates, the promotions, the legal
// screen's orientation, and the carousel dots of a product.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/main_scene_fixture.h"
#include "app/vistel_control.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "content/vistel_menu_compare_column.h"
#include "content/vistel_ui_image.h"
#include "i18n/vistel_language.h"
#include "i18n/vistel_text.h"
#include "menu/ui_promo_panel.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/input/screen.h"
#include "platform/json/json_reader.h"
#include "platform/media/texture.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "product/vistel_product_control.h"
#include "ui/canvas_group_fade.h"

namespace vistel {
namespace {

constexpr const char* kConfig = R"({
  "version": "4.1.2", "languages": ["DE", "EN"],
  "strings": [{"key": "row.sound", "value": "Klang", "valueEN": "Sound"}]
})";

std::vector<VistelMenuCompareColumn> Columns(const std::string& json) {
    struct Doc {
        std::vector<VistelMenuCompareColumn> columns;
        void Fields(FieldVisitor& v) { v("columns", columns); }
    };
    auto read = ReadJson<Doc>(R"({"columns": )" + json + "}");
    if (!read) throw std::runtime_error(read.error());
    return read->columns;
}

// What was built: per column its template's name and its lines' template names and texts.
struct Built {
    std::string column;
    std::vector<std::string> lines;
    std::vector<std::string> texts;
};

class OverlayTest : public test::MainSceneTest {
protected:
    void SetUp() override {
        LoadMain();
        SetConfigReady(Config(kConfig));
        Steps(2);
    }
    static std::string Original(const Object* o) {
        // A copy keeps its template's name with " (Clone)" when the engine marks it so.
        std::string n = o->name();
        if (auto at = n.find(" (Clone)"); at != std::string::npos) n.erase(at);
        return n;
    }
    std::vector<Built> Read(Transform* parent) {
        std::vector<Built> out;
        for (int i = 0; i < parent->childCount(); ++i) {
            Transform* column = parent->GetChild(i);
            Built b{Original(column->gameObject()), {}, {}};
            for (int k = 0; k < column->childCount(); ++k) {
                Object* line = column->GetChild(k)->gameObject();
                b.lines.push_back(Original(line));
                const Text* t = line->GetComponentInChildren<Text>(true);
                b.texts.push_back(t ? t->text : "");
            }
            out.push_back(std::move(b));
        }
        return out;
    }
};

TEST_F(OverlayTest, ComparisonColumnsTakeTheirTemplatesByLineCount) {
    VistelControl& c = Control();
    const auto columns = Columns(R"([
      {"lines": [{"template": 1, "text": "A / B"}, {"template": 0, "bodyKey": "row.sound"}, {"template": 9, "text": "far"}]},
      {"lines": [{"template": 0, "icon": "yes.png"}]},
      {"lines": [{"template": 0, "text": "alone"}]},
      {"lines": [{"template": 1, "text": "head"}, {"template": -3, "icon": "no.png"}]},
      {"lines": []},
      {"lines": [{"template": 0}]}
    ])");
    Screen::SetOrientation(ScreenOrientation::Portrait);
    c.gridCanvas->SetEnabled(true);
    c.ShowProductCompare(columns, "a-vs-b");
    Step();
    const auto built = Read(c.compareColumnParent.get());
    ASSERT_EQ(built.size(), 6u);
    EXPECT_EQ(built[0].column, "CompareColumn3");
    EXPECT_EQ(built[0].lines, (std::vector<std::string>{"CompareThreeHeader", "CompareThreeText", "CompareThreeHeader"}));
    EXPECT_EQ(built[0].texts, (std::vector<std::string>{"A / B", "Klang", "far"}));
    EXPECT_EQ(built[1].column, "ComparePictureColumn") << "one line with an icon";
    EXPECT_EQ(built[1].lines, (std::vector<std::string>{"CompareIcon"}));
    EXPECT_EQ(built[2].column, "CompareColumn1") << "one text line";
    EXPECT_EQ(built[2].lines, (std::vector<std::string>{"CompareOneText"}));
    EXPECT_EQ(built[3].column, "CompareColumn2");
    EXPECT_EQ(built[3].lines, (std::vector<std::string>{"CompareTwoHeader", "CompareIcon"}));
    EXPECT_EQ(built[4].column, "CompareColumn2") << "no lines: the two-line templates";
    EXPECT_TRUE(built[4].lines.empty());
    EXPECT_EQ(built[5].lines, (std::vector<std::string>{"CompareOneText"}));
    EXPECT_TRUE(logs->Has(LogType::Error, "compare #5.line #0 has no text or bodykey"));
    EXPECT_TRUE(logs->Has("Vistel ShowProductCompare text 1(9) / 2")) << "clamped, both numbers shown";
    EXPECT_TRUE(logs->Has("Vistel ShowProductCompare image 0(-3) / 2"));
    EXPECT_TRUE(c.IsCompareVisible());
    EXPECT_FALSE(c.gridCanvas->enabled());
    EXPECT_EQ(Screen::requestedOrientation(), ScreenOrientation::AutoRotation);
    EXPECT_EQ(c.compareColumnParent->GetChild(1)->GetChild(0)->gameObject()->GetComponentInChildren<VistelUIImage>()->filename,
              "yes.png");

    // A text of its own stays through a language change; a key follows it.
    VistelLanguage::SetLanguage("EN");
    Step();
    EXPECT_EQ(Read(c.compareColumnParent.get())[0].texts, (std::vector<std::string>{"A / B", "Sound", "far"}));

    // Built from scratch every time.
    c.ShowProductCompare(Columns(R"([{"lines": [{"template": 0, "text": "x"}, {"template": 0, "text": "y"}]}])"), "x");
    Step();
    ASSERT_EQ(Read(c.compareColumnParent.get()).size(), 1u);

    // The 2D screen: the same layout on its own fields and texts.
    logs->Clear();
    c.ShowTwoDee(Columns(R"([{"lines": [{"template": 0, "text": "1 kg"}]}, {"lines": [{"template": 0}, {}]}])"), "");
    Step();
    const auto info = Read(c.twoDeeColumnParent.get());
    ASSERT_EQ(info.size(), 2u);
    EXPECT_EQ(info[0].column, "TwoDeeColumn1");
    EXPECT_EQ(info[0].texts, (std::vector<std::string>{"1 kg"}));
    EXPECT_TRUE(logs->Has(LogType::Error, "twoDee #1.line #0 has no text or bodykey"));
    EXPECT_TRUE(logs->Has("Vistel ShowTwoDee"));
    EXPECT_TRUE(logs->Has(LogType::Error, "SendExtraInfo name required")) << "a spec opens it without a name";
    EXPECT_TRUE(c.twoDeeCanvas->enabled());
    // The list closes both.
    c.ShowProductList();
    EXPECT_FALSE(c.IsCompareVisible());
    EXPECT_FALSE(c.twoDeeCanvas->enabled());
}

TEST_F(OverlayTest, PromotionsAndTheLegalScreen) {
    VistelControl& c = Control();
    auto config = Config(R"({"version": "4.1.2", "strings": [{"key": "h", "value": "Neu"}],
      "promos": [{"name": "spring", "promos": [{"template": 0, "headlineKey": "h", "product": "p1", "feature": 2},
                                               {"template": 5, "headlineKey": "h", "product": "p1"},
                                               {"template": 1, "headlineKey": "h", "product": "p2"}]}]})");
    SetConfigReady(config);
    c.deepLinkLoadPromoWasActive = true;
    c.ShowPromoPanels("spring");
    ASSERT_EQ(c.promoPanels.size(), 2u) << "a promotion whose template does not exist is left out";
    EXPECT_FALSE(c.deepLinkLoadPromoWasActive);
    EXPECT_TRUE(c.promoPanelCanvas->enabled());
    EXPECT_EQ(c.promoPanels[0]->headText->text, "Neu");
    EXPECT_EQ(c.promoPanels[1]->promoPanelData.product, "p2");
    // A name the configuration does not hold: the old panels go, the canvas stays as it was.
    c.ShowPromoPanels("autumn");
    Step();
    EXPECT_TRUE(c.promoPanels.empty());
    EXPECT_EQ(c.promoPanelParent->childCount(), 0);
    EXPECT_TRUE(c.promoPanelCanvas->enabled());

    // The legal screen is portrait while it is shown and restores what was asked before.
    for (ScreenOrientation before : {ScreenOrientation::LandscapeLeft, ScreenOrientation::AutoRotation}) {
        Screen::SetOrientation(before);
        c.ShowLegal();
        EXPECT_TRUE(c.IsLegalVisible());
        EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
        c.HideLegal();
        EXPECT_FALSE(c.IsLegalVisible());
        EXPECT_EQ(Screen::requestedOrientation(), before);
    }
}

// Every screen drawn over the product list counts as covering it while it is shown
// (what a run's "grid" stage waits out); the list itself closes them.
TEST_F(OverlayTest, ScreensOverTheListCoverIt) {
    VistelControl& c = Control();
    SetConfigReady(Config(R"({"version": "4.1.2", "promos": [{"name": "spring", "promos": [{"template": 0}]}]})"));
    const auto columns = Columns(R"([{"lines": [{"template": 0, "text": "x"}]}])");
    struct Case {
        const char* name;
        std::function<void()> show, hide;
    };
    const Case cases[] = {
        {"promotions", [&] { c.ShowPromoPanels("spring"); }, [&] { c.ShowProductList(); }},
        {"comparison", [&] { c.ShowProductCompare(columns, "x"); }, [&] { c.ShowProductList(); }},
        {"2D screen", [&] { c.ShowTwoDee(columns, "x"); }, [&] { c.ShowProductList(); }},
        {"legal", [&] { c.ShowLegal(); }, [&] { c.HideLegal(); }},
        {"language", [&] { c.ShowLang(); }, [&] { c.HideLang(); }},
    };
    c.ShowProductList();
    Step();
    EXPECT_FALSE(c.IsOverlayVisible());
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        row.show();
        Step();
        EXPECT_TRUE(c.IsOverlayVisible());
        row.hide();
        Step();
        EXPECT_FALSE(c.IsOverlayVisible());
    }
}

const char* kProduct = R"({"version": 1, "objects": [{
  "name": "p1", "components": [{"type": "VistelProductControl", "fields": {
     "productFeatures": [{"$ref": 20}], "attachRoot": {"$ref": 2}, "positionRoot": {"$ref": 3},
     "scaleRoot": {"$ref": 4}, "rotationGroup": {"$ref": 5}, "rotationCenterGroup": {"$ref": 6},
     "carouselParent": {"$ref": 7}, "carouselFade": {"$ref": 8}}}],
  "children": [
    {"name": "AttachRoot", "id": 2, "children": [{"name": "PositionRoot", "id": 3, "children": [
      {"name": "ScaleRoot", "id": 4, "children": [{"name": "RotationGroup", "id": 5, "children": [
        {"name": "RotationCenter", "id": 6}]}]}]}]},
    {"name": "Carousel", "transform": {"type": "RectTransform"}, "components": [
      {"type": "CanvasGroupFade", "id": 8, "fields": {"m_group": {"$ref": 9}, "duration": 0.25, "m_hiddenOnStart": true,
       "m_autoPlay": false}}],
      "children": [{"name": "Dots", "transform": {"type": "RectTransform", "id": 7}, "components": [
        {"type": "CanvasGroup", "id": 9}]}]},
    {"name": "Overview", "id": 20, "components": [{"type": "VistelFeature", "fields": {"mode": 0}}]}]}]})";

TEST_F(OverlayTest, CarouselDotsFollowTheSlideShown) {
    VistelControl& c = Control();
    c.BuildCarouselDots(3);
    EXPECT_FALSE(logs->HasSubstring("BuildCarouselDots")) << "nothing without a product";
    ASSERT_NE(OpenProduct("p1", kProduct), nullptr);
    VistelProductControl* product = VistelProductControl::Instance();
    ASSERT_NE(c.dotTemplate, nullptr);
    VistelControl::CameraGalleryNum = 1;
    c.BuildCarouselDots(3);
    EXPECT_TRUE(logs->Has("BuildCarouselDots 3"));
    ASSERT_EQ(c.dotImages.size(), 3u);
    EXPECT_EQ(product->carouselParent->childCount(), 3);
    EXPECT_EQ(c.dotImages[0]->sprite, c.emptyDot);
    EXPECT_EQ(c.dotImages[1]->sprite, c.fullDot);
    Steps(4);
    EXPECT_FALSE(product->carouselFade->Hidden());
    VistelControl::CameraGalleryNum = 2;
    c.UpdateDots();
    EXPECT_EQ(c.dotImages[1]->sprite, c.emptyDot);
    EXPECT_EQ(c.dotImages[2]->sprite, c.fullDot);

    c.BuildCarouselDots(0);
    Steps(4);
    EXPECT_TRUE(c.dotImages.empty());
    EXPECT_EQ(product->carouselParent->childCount(), 0);
    EXPECT_TRUE(product->carouselFade->Hidden()) << "no dots: the carousel stays faded out";

    // The back-to-list buttons come back a tenth of a second later.
    VistelControl::EnableBackList(false);
    Steps(10);
    ASSERT_FALSE(c.backListFades.empty());
    EXPECT_TRUE(c.backListFades[0]->Hidden());
    VistelControl::EnableBackListDelayed(true);
    Step(0.0625);
    EXPECT_TRUE(c.backListFades[0]->Hidden());
    Steps(10);
    EXPECT_FALSE(c.backListFades[0]->Hidden());
}

}  // namespace
}  // namespace vistel
