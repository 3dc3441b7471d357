// Links that open the application: the query as links write it, and what the controller
// does with a promotion or a product link before and after the configuration is ready;
// pause and focus with the tiles' offline refresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/deep_link_query.h"
#include "app/main_scene_fixture.h"
#include "app/vistel_control.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "menu/ui_grid_panel.h"
#include "menu/ui_grid_panel_content.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/application.h"
#include "platform/device/network.h"
#include "platform/scene/scene_document.h"
#include "platform/ui/canvas.h"
#include "ui/canvas_group_fade.h"

namespace vistel {
namespace {

using Params = std::vector<std::pair<std::string, std::string>>;

TEST(DeepLinkQuery, ReadsTheQueryBetweenTheFirstAndSecondQuestionMark) {
    struct Case {
        const char* name;
        std::string url;
        bool hasQuery;
        Params params;
    };
    const std::vector<Case> cases = {
        {"promo and product", "vistel://open?promo=spring&product=p1", true, {{"promo", "spring"}, {"product", "p1"}}},
        {"a second ? ends the query", "https://x.example/a?product=p1&feature=3?feature=4", true,
         {{"product", "p1"}, {"feature", "3"}}},
        {"no question mark", "vistel://open/product=p1", false, {}},
        {"empty", "", false, {}},
        {"nothing after ?", "vistel://open?", true, {}},
        {"pieces without = are left out", "?a&b=1&&=2&c==3", true, {{"b", "1"}, {"", "2"}, {"c", ""}}},
        {"the value ends at a second =", "?product=a=b=c", true, {{"product", "a"}}},
        {"no percent-decoding", "?product=p%201&feature=%32", true, {{"product", "p%201"}, {"feature", "%32"}}},
        {"bytes as they come", std::string("?product=p\0\n1", 13), true, {{"product", std::string("p\0\n1", 4)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DeepLinkQuery q = DeepLinkQuery::Parse(c.url);
        EXPECT_EQ(q.hasQuery, c.hasQuery);
        EXPECT_EQ(q.params, c.params);
    }
    const DeepLinkQuery repeated = DeepLinkQuery::Parse("?product=p1&product=p2&x=1");
    ASSERT_NE(repeated.Find("product"), nullptr);
    EXPECT_EQ(*repeated.Find("product"), "p2") << "the last occurrence wins";
    EXPECT_EQ(repeated.Find("feature"), nullptr);
}

TEST(DeepLinkQuery, FeatureNumbersAndPrintableText) {
    const std::vector<std::pair<std::string, int32_t>> features = {
        {"3", 3}, {"-1", -1}, {"+4", 4}, {"0", 0}, {"x", 0}, {"", 0}, {"3 ", 0}, {" 3", 0}, {"2x", 0},
        {"++1", 0}, {"2147483647", 2147483647}, {"2147483648", 0}, {"-2147483649", 0}, {"%32", 0}};
    for (const auto& [text, number] : features) EXPECT_EQ(ParseLinkFeature(text), number) << "'" << text << "'";

    EXPECT_EQ(PrintableLinkText("vistel://open?product=p1"), "vistel://open?product=p1");
    EXPECT_EQ(PrintableLinkText("a\nWar: b\x01"), "a\\x0AWar: b\\x01") << "one line, control bytes shown";
    EXPECT_EQ(PrintableLinkText("Espa\xC3\xB1ol \xFF\xC3"), "Espa\xC3\xB1ol \\xFF\\xC3") << "UTF-8 kept, the rest shown";
    EXPECT_EQ(PrintableLinkText(std::string(600, 'a')).size(), 512u + std::string("…").size());
    EXPECT_EQ(PrintableLinkText("\xC3\xB1\xC3\xB1", 3), "\xC3\xB1…") << "never half a character";
}

// ---- the controller

constexpr const char* kConfig = R"({
  "version": "4.1.2", "products": ["p1"], "languages": ["DE", "EN"],
  "grid": {"columns": [{"panels": [
    {"type": 0, "product": {"name": "P1", "scene": "p1", "bundleVersionAndroid": 1, "baseRadius": 0.5}}]}]},
  "promos": [{"name": "spring", "promos": [
    {"template": 0, "headlineKey": "h", "product": "p1", "feature": 2},
    {"template": 1, "headlineKey": "h", "product": "p1", "feature": 0},
    {"template": 7, "headlineKey": "h", "product": "p1", "feature": 0}]}]
})";

class LinkTest : public test::MainSceneTest {
protected:
    void SetUp() override { VistelAssetLoader::LoadedProduct.clear(); }
    void Ready() {
        SetConfigReady(Config(kConfig));
        Steps(2);
    }
    bool PromoShown() { return Control().promoPanelCanvas->enabled(); }
};

TEST_F(LinkTest, LinksAfterStartUpOpenAtOnce) {
    struct Case {
        const char* name;
        std::string url;
        bool promo;
        std::string loads;  // the product a load is started for
        bool pending;       // its feature waits for the product's first mode
        int32_t feature;
        std::string log;  // a warning the link leaves
    };
    const std::vector<Case> cases = {
        {"promo wins over product", "vistel://open?promo=spring&product=p1", true, "", false, 0,
         "VistelControl OnDeepLinkActivated : promo spring"},
        {"product at a feature", "vistel://open?product=p1&feature=3", false, "p1", true, 3,
         "VistelControl OnDeepLinkActivated : p1 with feature : 3"},
        {"feature not a number", "vistel://open?product=p1&feature=x", false, "p1", true, 0,
         "VistelControl OnDeepLinkActivated : p1 with feature : 0"},
        {"unknown keys", "vistel://open?colour=red&feature=2", false, "", false, 2,
         "VistelControl OnDeepLinkActivated : nothing to open : vistel://open?colour=red&feature=2"},
        {"no query", "vistel://open", false, "", false, 0, "VistelControl OnDeepLinkActivated : no query, link ignored : vistel://open"},
        {"control bytes", std::string("x\n\x02?=&&"), false, "", false, 0,
         "VistelControl OnDeepLinkActivated : nothing to open : x\\x0A\\x02?=&&"},
        // Not decoded, so no product of that name: back in the list with nothing pending.
        {"percent-encoded name", "vistel://open?product=p%31", false, "p%31", false, 0,
         "VistelControl OnDeepLinkActivated : p%31 with feature : 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadMain();
        Ready();
        ASSERT_TRUE(Control().ListReady());
        logs->Clear();
        Application::ActivateDeepLink(c.url);
        EXPECT_TRUE(logs->Has(LogType::Warning, c.log));
        EXPECT_EQ(PromoShown(), c.promo);
        EXPECT_FALSE(Control().deepLinkLoadPromoWasActive) << "shown at once, nothing left pending";
        EXPECT_EQ(logs->Has("LoadProduct : " + c.loads), !c.loads.empty());
        EXPECT_EQ(Control().deepLinkLoadProductWasActive, c.pending);
        // Reported only for a product the configuration holds (p1 here).
        EXPECT_EQ(logs->HasSubstring("VistelAnalytics event product.select."), c.pending);
        EXPECT_EQ(Control().deepLinkProdFeature, c.feature);
        if (c.promo) {
            EXPECT_EQ(Control().promoPanels.size(), 2u) << "a promotion without its template is left out";
            EXPECT_FALSE(logs->HasSubstring("LoadProduct")) << "the product of a promo link is ignored";
        }
        Step();
    }
}

TEST_F(LinkTest, AProductThatDoesNotExistEndsInTheListWithNothingPending) {
    LoadMain();
    Ready();
    Application::ActivateDeepLink("vistel://open?product=nope&feature=2");
    Steps(3);
    EXPECT_TRUE(logs->Has(LogType::Error, "LoadSceneAsync no scene record : nope"));
    EXPECT_TRUE(Control().ListVisible());
    EXPECT_FALSE(Control().deepLinkLoadProductWasActive) << "the next product opened is not opened at feature 2";
    // The link's text is no product: it does not become an analytics event (a long one is
    // refused by the server and blocks every report queued after it).
    EXPECT_FALSE(logs->HasSubstring("product.select.nope"));

    // The same link before readiness: start-up tries it once, and the main scene built
    // again (after a floor reset) does not try it again.
    VistelAssetLoader::configReady = false;
    LoadMain();
    Application::ActivateDeepLink("vistel://open?product=nope&feature=2");
    ASSERT_EQ(VistelAssetLoader::LoadedProduct, "nope");
    logs->Clear();
    Ready();
    EXPECT_TRUE(logs->Has(LogType::Error, "LoadSceneAsync no scene record : nope"));
    EXPECT_TRUE(Control().ListVisible());
    EXPECT_TRUE(VistelAssetLoader::LoadedProduct.empty()) << "no product is open";
    logs->Clear();
    LoadMain();
    Steps(3);
    EXPECT_FALSE(logs->HasSubstring("nope"));
    EXPECT_TRUE(Control().ListVisible());
}

TEST_F(LinkTest, ALinkBeforeReadinessIsKeptForStartUp) {
    LoadMain();
    Application::ActivateDeepLink("vistel://open?product=p1&feature=3");
    EXPECT_EQ(VistelAssetLoader::LoadedProduct, "p1") << "written where start-up reads it";
    EXPECT_TRUE(VistelControl::LoadedSceneIsProduct) << "opened as a product, not as an experience";
    EXPECT_FALSE(logs->HasSubstring("LoadProduct : ")) << "nothing opens before the configuration is ready";
    Ready();
    EXPECT_TRUE(logs->Has("Vistel start load LoadedProduct : p1"));
    EXPECT_FALSE(Control().ListVisible());
    EXPECT_TRUE(Control().deepLinkLoadProductWasActive) << "the feature waits for the product's first mode";
    EXPECT_EQ(Control().deepLinkProdFeature, 3);

    // A promotion link before readiness is shown by start-up instead of the start promotion.
    VistelAssetLoader::LoadedProduct.clear();
    VistelAssetLoader::configReady = false;
    LoadMain();
    Application::ActivateDeepLink("vistel://open?promo=spring");
    EXPECT_FALSE(PromoShown());
    Ready();
    EXPECT_TRUE(PromoShown());
    EXPECT_TRUE(logs->Has("Vistel VistelPromoPanel ShowPromoPanels : spring : count 3"));
}

TEST_F(LinkTest, TheLaunchLinkIsReadOnceByTheFirstController) {
    Application::SetLaunchURL("vistel://open?product=p1&feature=1");
    LoadMain();
    EXPECT_EQ(VistelAssetLoader::LoadedProduct, "p1");
    EXPECT_TRUE(logs->Has(LogType::Warning, "VistelControl OnDeepLinkActivated : p1 with feature : 1"));
    // The main scene built again (after an AR restart) leaves the link alone.
    VistelAssetLoader::LoadedProduct.clear();
    logs->Clear();
    LoadMain();
    EXPECT_FALSE(logs->HasSubstring("OnDeepLinkActivated"));
    EXPECT_TRUE(VistelAssetLoader::LoadedProduct.empty());
    // A second controller does not listen.
    Object::Create("Second")->AddComponent<VistelControl>();
    logs->Clear();
    Application::ActivateDeepLink("vistel://open?product=p1");
    EXPECT_EQ(logs->Count("VistelControl OnDeepLinkActivated : p1 with feature : 0"), 1);
}

// ---- links into a product that opens

class LinkProductTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        BuildTwoFeatureProduct();
    }
    void TearDown() override { EXPECT_TRUE(VistelAssetLoader::WaitForBatchThreads(5000)); }
    bool Applied(int mode) { return logs->Has("VistelProductControl state applied " + std::to_string(mode)); }
    static bool Loaded() { return VistelControl::didLoadScene && !VistelControl::willLoadScene; }
    bool Follow(const std::string& url, int mode) {
        Application::ActivateDeepLink(url);
        return RunUntil([&] { return Applied(mode) && Loaded(); }, 200);
    }
};

TEST_F(LinkProductTest, AFeatureTheProductDoesNotHaveOpensItInItsBaseMode) {
    LoadMain();
    Ready();
    ASSERT_TRUE(Follow("vistel://open?product=p1&feature=5", 0));
    EXPECT_TRUE(logs->Has(LogType::Warning, "InitProduct : p1 has no feature 5, base mode instead"));
    EXPECT_FALSE(logs->HasSubstring("invalid state")) << "never a product without a feature shown";
    EXPECT_TRUE(VistelControl::stateValid);
    EXPECT_FALSE(Control().deepLinkLoadProductWasActive);
}

TEST_F(LinkProductTest, ALinkToTheOpenProductShowsItAtTheLinksFeature) {
    LoadMain();
    Ready();
    ASSERT_TRUE(Follow("vistel://open?product=p1", 0));
    // Shown: the link switches it to its feature.
    logs->Clear();
    Application::ActivateDeepLink("vistel://open?product=p1&feature=2");
    EXPECT_TRUE(logs->Has(LogType::Warning, "LoadProduct skipped, already loaded : p1"));
    EXPECT_TRUE(Applied(2));
    EXPECT_EQ(VistelControl::Mode(), 2);
    EXPECT_FALSE(Control().deepLinkLoadProductWasActive) << "nothing left for the next product";
    // Behind the list: shown again at the link's feature.
    Control().ShowProductList();
    ASSERT_EQ(VistelControl::Mode(), 0);
    ASSERT_TRUE(Control().ListVisible());
    logs->Clear();
    Application::ActivateDeepLink("vistel://open?product=p1&feature=2");
    EXPECT_FALSE(Control().ListVisible());
    EXPECT_EQ(VistelControl::Mode(), 2);
    // Back to it from the list without a link: as it was, no mode applied.
    Control().ShowProductList();
    logs->Clear();
    Control().LoadProduct("p1");
    EXPECT_FALSE(logs->HasSubstring("VistelProductControl mode "));
    EXPECT_EQ(VistelControl::Mode(), 0);
}

TEST_F(LinkTest, ALinkWhileNoControllerListensIsFollowedByTheNextController) {
    // On the start-up screens: no main scene yet.
    Application::ActivateDeepLink("vistel://open?product=p1&feature=1");
    LoadMain();
    EXPECT_TRUE(logs->Has(LogType::Warning, "VistelControl OnDeepLinkActivated : p1 with feature : 1"));
    EXPECT_EQ(VistelAssetLoader::LoadedProduct, "p1") << "start-up opens it";
    EXPECT_EQ(Control().deepLinkProdFeature, 1);
    // Handed over once: the main scene built again does not follow it again.
    VistelAssetLoader::LoadedProduct.clear();
    logs->Clear();
    LoadMain();
    EXPECT_FALSE(logs->HasSubstring("OnDeepLinkActivated"));
}

TEST_F(LinkTest, PauseAndFocusCountOnceAndResumingRefreshesTheTiles) {
    LoadMain();
    Network::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    Ready();
    UIGridPanel* tile = VistelControl::ProductButtons.at("p1").get();
    ASSERT_NE(tile, nullptr);
    CanvasGroupFade* badge = tile->content->downloadInfo.get();
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->Hidden()) << "on the local network a download is offered";

    // A phone going to the background: focus lost, then pause; the network goes meanwhile.
    ASSERT_TRUE(Application::Pause());
    EXPECT_TRUE(VistelControl::wasPaused);
    Network::SetReachability(NetworkReachability::NotReachable);
    Step();
    EXPECT_TRUE(badge->Hidden()) << "nothing refreshes while paused";
    logs->Clear();
    ASSERT_TRUE(Application::Resume());
    EXPECT_FALSE(VistelControl::wasPaused);
    EXPECT_EQ(logs->Count("Product scene not ready : p1"), 1) << "resume and focus: one refresh";
    Step();
    EXPECT_FALSE(badge->Hidden()) << "offline now: the tile says the product needs a download";

    // A focus change alone counts as a pause of its own.
    Control().OnPauseApp(true);
    logs->Clear();
    Control().OnPauseApp(true);
    Control().OnPauseApp(false);
    Control().OnPauseApp(false);
    EXPECT_EQ(logs->Count("Product scene not ready : p1"), 1);
}

}  // namespace
}  // namespace vistel
