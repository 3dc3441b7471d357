// What a tile shows and opens: title lines and thumbnail, the download badge by network
// kind and cache state, taps through the controller, the loaders, and the overlays
// that follow the list's visibility.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "content/vistel_string.h"
#include "i18n/vistel_language.h"
#include "menu/grid_fixture.h"
#include "menu/product_list_followers.h"
#include "menu/ui_promo_panel.h"
#include "menu/vistel_product_button.h"
#include "platform/device/network.h"
#include "platform/store/prefs.h"
#include "platform/ui/layout_group.h"
#include "support/engine_fixture.h"

namespace vistel {
namespace {

namespace fs = std::filesystem;

// Checks grid tiles, a stand-alone product button, list overlays and promo panels by driving them
// through the controller and reading back texts, active flags, fills and log lines. The fixture
// clears the shared static state, opens preferences in a temporary directory and makes the grid
// parts. BuildMixed then gives the grid one column of three tiles. Tests set network, version
// list, catalogue and language before they build, because tiles are judged by what they show right
// after building. Where the controller refuses a request, the line it logs shows how far a tap
// got.
class TileTest : public test::EngineTest {
protected:
    // Static state outlives a test, so it is reset before anything is created. The directory must
    // exist before the preferences database is opened in it.
    TileTest() {
        Screen::ResetStatics();
        EventSystem::ResetStatics();
        Canvas::ResetStatics();
        VistelControl::ResetStatics();
        VistelAssetLoader::ResetStatics();
        ResetMenuStatics();
        Network::ResetStatics();
        Screen::SetSize(1080, 1920);
        UiSystem::Install();
        std::random_device rd;
        // Two random draws in the name keep runs at the same time from sharing a directory and its
        // database.
        dir = fs::temp_directory_path() / ("vistel-tile-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir);
        EXPECT_TRUE(Prefs::Open((dir / "prefs.db").string()));
        parts = test::MakeGrid();
        Step();
    }
    // Clears the statics again for whatever test runs next, including the language, which the
    // constructor does not reset. The database is closed before its directory is deleted, and the
    // error_code overload keeps a failed delete from throwing out of a destructor.
    ~TileTest() override {
        VistelControl::ResetStatics();
        VistelAssetLoader::ResetStatics();
        VistelLanguage::ResetStatics();
        ResetMenuStatics();
        Network::ResetStatics();
        Prefs::Close();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // One column: a product, a comparison, an experience (without thumbnails).
    void BuildMixed() {
        // The model is built fresh on each call, so a test can call this repeatedly and get new
        // tiles under its current network and cache state.
        auto grid = std::make_shared<VistelUIGrid>();
        VistelUIGridColumn column;
        VistelUIGridPanel product;
        product.product = {};
        product.product.name = "Aurora";
        // The family becomes the upper title line and doubles as the catalogue key to translate;
        // the name goes to the lower line.
        product.product.familly = "Sound";
        product.product.scene = "vistel.speaker";
        // The badge cases are measured against this number: an archive listed as version 3 is
        // current, one listed as version 2 is outdated.
        product.product.bundleVersionAndroid = 3;
        // A comparison gets no scene name here, which is why it is absent from the buttons
        // registered by scene.
        VistelUIGridPanel compare;
        compare.type = VistelUIGridPanelType::Compare;
        compare.compareName = "aurora-vs-halo";
        compare.compares.resize(2);
        VistelUIGridPanel mde;
        mde.type = VistelUIGridPanelType::MDE;
        mde.mde.name = "Living room";
        mde.mde.scene = "vistel.home";
        // This order fixes the indices used with Content: 0 is the product, 1 the comparison, 2
        // the experience.
        column.panels = {product, compare, mde};
        grid->columns.push_back(column);
        parts.grid->BuildGrid(grid);
        // The list state is set directly. Tests that need a product in front set listVisible back
        // to false afterwards.
        parts.control->listReady = true;
        parts.control->listVisible = true;
        parts.control->OpenProductList();
        Steps(4);
    }
    // Looks the tile up on every call, so after a rebuild it returns the content of the new tile.
    // The index is not checked; after BuildMixed it must be 0 to 2.
    UIGridPanelContent* Content(int p) const { return parts.grid->columns[0]->panels[size_t(p)]->content.get(); }

    fs::path dir;
    test::GridParts parts;
};

// The catalogue holds only "Sound" and "Compare", so one build shows both translated lines and
// lines that fall back to their own text.
TEST_F(TileTest, TitleLinesByKindTranslatedWhereTheCatalogueHasAString) {
    auto config = std::make_shared<VistelConfig>();
    // The list has to be assigned before the push_back calls below can reach through it.
    config->strings = std::vector<VistelString>{};
    VistelString sound;
    sound.key = "Sound";
    sound.value = "Klang";
    sound.valueEN = "Sound";
    sound.valueES = "Sonido";
    sound.valuePL = "Dźwięk";
    VistelString compare;
    compare.key = "Compare";
    compare.value = "Vergleich";
    compare.valueEN = "Compare";
    compare.valueES = "Comparar";
    compare.valuePL = "Porównaj";
    config->strings->push_back(sound);
    config->strings->push_back(compare);
    // Catalogue and language are in place before the tiles are built, so the titles are looked up
    // with both known.
    VistelAssetLoader::config = config;
    VistelLanguage::SetLanguage("ES");

    BuildMixed();
    // The family "Sound" is found as a key and the language is ES, so its valueES is shown.
    EXPECT_EQ(Content(0)->upperText->text, "Sonido");
    EXPECT_EQ(Content(0)->lowerText->text, "Aurora") << "a name without a string stays as written";
    EXPECT_TRUE(Content(0)->lowerText->gameObject()->activeSelf());
    // The title is the translated word "Compare", not the compareName of the tile, and there is no
    // second line.
    EXPECT_EQ(Content(1)->upperText->text, "Comparar");
    EXPECT_FALSE(Content(1)->lowerText->gameObject()->activeSelf());
    EXPECT_EQ(Content(2)->upperText->text, "Living room");
    EXPECT_FALSE(Content(2)->lowerText->gameObject()->activeSelf());
    // Without a thumbnail there is nothing to wait for.
    EXPECT_FALSE(Content(0)->loader->gameObject()->activeSelf());
    EXPECT_FALSE(Content(0)->panelImage->gameObject()->activeSelf());
    // Product and experience tiles are registered by scene name; the comparison is not.
    EXPECT_EQ(VistelControl::ProductButtons.size(), 2u);
    // The subscript would insert an empty entry for a missing key, so the count is checked before
    // this lookup.
    EXPECT_EQ(VistelControl::ProductButtons["vistel.home"].get(), parts.grid->columns[0]->panels[2].get());
}

// OnImageReady is called by hand, standing for the moment a thumbnail has arrived; no image file
// is involved.
TEST_F(TileTest, ThumbnailReplacesTheTitlesUnlessTheTemplateKeepsThemAsACaption) {
    BuildMixed();
    UIGridPanelContent* c = Content(0);
    // Without a thumbnail the loader is already off. It is switched on first so that the check
    // below proves OnImageReady turns it off.
    c->loader->gameObject()->SetActive(true);
    c->OnImageReady();
    EXPECT_FALSE(c->loader->gameObject()->activeSelf());
    EXPECT_FALSE(c->upperText->gameObject()->activeSelf());
    EXPECT_FALSE(c->lowerText->gameObject()->activeSelf());

    UIGridPanelContent* caption = Content(2);
    // The flag belongs to the single tile and must be set before OnImageReady, which acts on it.
    caption->hideTitlesWithThumbnail = false;
    caption->OnImageReady();
    EXPECT_TRUE(caption->upperText->gameObject()->activeSelf());
}

// The badge shows when opening the product would need a download and the device is not on a local
// network. A scene built in or an archive of the current version suppresses it. On mobile data,
// version 2 in the list against the product's 3 still means a download, so the badge shows;
// version 3 does not.
TEST_F(TileTest, DownloadBadgeByNetworkKindAndCacheState) {
    struct {
        const char* name;
        NetworkReachability network;
        bool downloaded;   // the version list holds the product's archive
        uint32_t version;  // in that version
        bool builtIn;      // the scene is built into the application
        bool badge;
    } cases[] = {
        {"local network, not on the device", NetworkReachability::ReachableViaLocalAreaNetwork, false, 0, false, false},
        {"mobile data, not on the device", NetworkReachability::ReachableViaCarrierDataNetwork, false, 0, false, true},
        {"offline, not on the device", NetworkReachability::NotReachable, false, 0, false, true},
        {"mobile data, downloaded in this version", NetworkReachability::ReachableViaCarrierDataNetwork, true, 3, false,
         false},
        {"mobile data, downloaded in an older version", NetworkReachability::ReachableViaCarrierDataNetwork, true, 2,
         false, true},
        {"offline, built into the application", NetworkReachability::NotReachable, false, 0, true, false},
    };
    // Every case rebuilds the grid, since a badge that has been shown does not go away by itself
    // and would carry over into the next case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Version list and built-in scenes are emptied first, so each case starts with nothing on
        // the device and adds only what it names.
        VistelAssetLoader::vistelAssetBundleInfos = {};
        if (c.downloaded) VistelAssetLoader::vistelAssetBundleInfos.SetBundleVersion("vistel.speaker", c.version);
        parts.control->scenesInBuild.clear();
        if (c.builtIn) parts.control->scenesInBuild.push_back("vistel.speaker");
        // The network is set before building, because the badge is read straight after the build
        // with no further refresh.
        Network::SetReachability(c.network);
        BuildMixed();
        EXPECT_EQ(!Content(0)->downloadInfo->Hidden(), c.badge);
        EXPECT_TRUE(Content(2)->downloadInfo->Hidden()) << "only product tiles show the badge";
        // Readiness does not depend on the network: the first case shows no badge on a local
        // network, yet still logs that the scene is not ready.
        const bool ready = c.builtIn || (c.downloaded && c.version == 3);
        EXPECT_EQ(logs->Has(LogType::Error, "Product scene not ready : vistel.speaker"), !ready);
        // The log is emptied so that a ready case, such as the fourth, does not find the error of
        // the case before it.
        logs->Clear();
    }

    // The badge stays once shown, until the tile is tapped.
    Network::SetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    // The last case left the scene built in, so both sources are cleared again to make the badge
    // appear on mobile data.
    VistelAssetLoader::vistelAssetBundleInfos = {};
    parts.control->scenesInBuild.clear();
    BuildMixed();
    Network::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    // On a local network a new tile would show no badge, but refreshing an existing one does not
    // take it back.
    Content(0)->RefreshOffline();
    EXPECT_FALSE(Content(0)->downloadInfo->Hidden()) << "nothing fades it out there";
    Content(0)->OnClick();
    EXPECT_TRUE(Content(0)->downloadInfo->Hidden());
}

// Tile contents decide between opening, the offline notice and going back to the list. Since the
// configuration is not ready, every open request ends in a logged refusal, which names the scene
// and proves the tap reached the controller.
TEST_F(TileTest, TapsOpenThroughTheControllerOrReturnToTheList) {
    // Matches the product's version, so this tile counts as present on the device in the offline
    // part below. The experience has no such entry.
    VistelAssetLoader::vistelAssetBundleInfos.SetBundleVersion("vistel.speaker", 3);
    Network::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
    BuildMixed();
    Content(0)->OnClick();
    // The configuration of this fixture is not ready: the controller refuses, naming the tile's scene.
    EXPECT_TRUE(logs->Has(LogType::Error, "LoadProduct failed, config not ready : vistel.speaker"));
    Content(1)->OnClick();
    // This controller has no comparison screen in its scene: it says so.
    EXPECT_TRUE(logs->Has(LogType::Error, "Vistel ShowProductCompare: no column parent"));
    Content(2)->OnClick();
    EXPECT_TRUE(logs->Has(LogType::Error, "LoadMDE failed, config not ready : vistel.home"));

    // Offline without a copy on the device: the offline notice instead of a download.
    logs->Clear();
    // Only the network changes; the tiles are not rebuilt, so the tap itself must look at the
    // current state.
    Network::SetReachability(NetworkReachability::NotReachable);
    Content(2)->OnClick();
    // The offline tap has to stop in the tile, before the controller is asked to load the
    // experience.
    EXPECT_FALSE(logs->HasSubstring("LoadMDE"));
    EXPECT_TRUE(logs->HasSubstring("UIGridPanelContent.OnClick vistel.home: offline"));
    Content(0)->OnClick();
    EXPECT_TRUE(logs->HasSubstring("LoadProduct failed, config not ready : vistel.speaker"))
        << "its archive is on the device";

    // Over a product, a tap or a swipe on a tile that is not hidden goes back to the list.
    parts.control->listVisible = false;
    // Together with listVisible this puts the grid in the state it has over a product, and both
    // must be true again after the swipe.
    UIGridControl::ShowGrid = false;
    logs->Clear();
    Content(0)->OnSwipe();
    EXPECT_TRUE(parts.control->ListVisible());
    EXPECT_TRUE(UIGridControl::ShowGrid);
    EXPECT_TRUE(logs->Has("ShowProductList MAIN..."));
    parts.control->listVisible = false;
    // Selecting the first tile leaves the others hidden, so the tap on tile 1 is ignored and the
    // one on tile 0 leads back.
    parts.grid->SelectPanel(parts.grid->columns[0]->panels[0].get());
    Content(1)->OnClick();
    EXPECT_FALSE(parts.control->ListVisible()) << "a hidden tile does nothing";
    Content(0)->OnClick();
    EXPECT_TRUE(parts.control->ListVisible());
    // The log was last cleared before the swipe, so this covers the swipe and both taps.
    EXPECT_FALSE(logs->HasSubstring("LoadProduct")) << "going back does not open it again";
}

// Only willLoadScene is set at first; the reset in the fixture leaves the other flags false. The
// refusal logs a line for each flag, so a log shows which one held the list back.
TEST_F(TileTest, ShowProductListRefusesDuringASceneLoad) {
    BuildMixed();
    parts.control->listVisible = false;
    VistelControl::willLoadScene = true;
    parts.control->ShowProductList();
    EXPECT_FALSE(parts.control->ListVisible());
    for (const char* line : {"ShowProductList: No exit while in loader...", "ShowProductList: willLoadProduct True",
                             "ShowProductList: didLoadProduct False", "ShowProductList: didInitProduct False",
                             "ShowProductList: didInitFeatures False", "ShowProductList: canShowList False"})
        EXPECT_TRUE(logs->Has(LogType::Warning, line)) << line;

    // Once loaded, initialised and allowed, it leaves.
    VistelControl::didLoadScene = VistelControl::didInitProduct = VistelControl::canShowList = true;
    // willLoadScene is still true here. Once the other flags are set it no longer blocks the way
    // back.
    parts.control->ShowProductList();
    EXPECT_TRUE(parts.control->ListVisible());
    EXPECT_TRUE(VistelControl::HideUI);
    EXPECT_EQ(Screen::requestedOrientation(), ScreenOrientation::AutoRotation);
}

// Covers two kinds of fill: the ring, which follows the progress it is given, and the spinner,
// which runs on time until endless is switched off.
TEST_F(TileTest, RingAndSpinnerFills) {
    BuildMixed();
    UIGridPanel* tile = parts.grid->columns[0]->panels[0].get();
    UISimpleLoader* ring = Content(0)->assetLoader.get();
    tile->LoadingEnabled(true);
    EXPECT_TRUE(ring->gameObject()->activeSelf());
    // The expected fills fit 1.1 times the progress, clamped to 0 and 1: 0.5 gives 0.55, 0.91
    // gives 1.001 and so 1, and -1 gives 0. The first entry spells out std::pair so that the rest
    // can be plain braces.
    for (auto [p, fill] : {std::pair{0.0f, 0.0f}, {0.5f, 0.55f}, {0.91f, 1.0f}, {0.95f, 1.0f}, {-1.0f, 0.0f}}) {
        tile->SetProgress(p);
        EXPECT_NEAR(ring->image->fillAmount, fill, 1e-3f) << p;
    }
    tile->LoadingEnabled(false);
    EXPECT_FALSE(ring->gameObject()->activeSelf());
    tile->StatusEnabled(false);
    EXPECT_TRUE(logs->Has("UIGridPanel.StatusEnabled 0 - 0 : success False"));

    // The spinner sweeps clockwise to full in one second and back in the next.
    Object* o = Object::Create("Spinner");
    o->AddComponent<RectTransform>();
    auto* image = o->AddComponent<Image>();
    auto* spinner = o->AddComponent<UIGridLoader>();
    spinner->image = image;
    // Times are totals since the spinner was made. In a two-second period the fill is t up to one
    // second and 2 - t after it: 1.25 gives 0.75 anticlockwise, and 2.25 wraps round to 0.25
    // clockwise.
    struct {
        double t;
        float fill;
        bool clockwise;
    } sweep[] = {
        {0.25, 0.25f, true}, {0.75, 0.75f, true}, {1.25, 0.75f, false}, {1.75, 0.25f, false}, {2.25, 0.25f, true}};
    double t = 0;
    for (auto s : sweep) {
        // A step of 0.125 is exact in binary, so t lands on each listed time; the small margin
        // guards against one step too many.
        while (t < s.t - 1e-9) {
            Step(0.125);
            t += 0.125;
        }
        EXPECT_NEAR(image->fillAmount, s.fill, 1e-4f) << s.t;
        EXPECT_EQ(image->fillClockwise, s.clockwise) << s.t;
    }
    spinner->endless = false;
    // 0.8 of two seconds is 1.6, past the turning point, so the fill is 2 - 1.6 = 0.4. It is read
    // after one more frame.
    spinner->SetProgress(0.8f);
    Step(0.125);
    EXPECT_NEAR(image->fillAmount, 0.4f, 1e-4f) << "1.6 of the two-second sweep";
}

// The button is assembled by hand from child objects. Its bar stays inactive until loading is
// enabled.
TEST_F(TileTest, StandAloneProductButtonShowsPercentAndStatus) {
    Object* o = Object::Create("ProductButton");
    o->AddComponent<RectTransform>();
    auto* b = o->AddComponent<VistelProductButton>();
    Object* bar = Object::Create("Bar", o);
    bar->AddComponent<RectTransform>();
    b->loading = bar->AddComponent<Image>();
    Object* percent = Object::Create("Percent", o);
    percent->AddComponent<RectTransform>();
    b->percent = percent->AddComponent<Text>();
    Object* status = Object::Create("Status", o);
    status->AddComponent<RectTransform>();
    b->status = status->AddComponent<Image>();
    // Two separate sprites, so that comparing pointers can tell the ready state from the other.
    b->readySprite = std::make_shared<Sprite>();
    b->downSprite = std::make_shared<Sprite>();
    Step();
    EXPECT_FALSE(bar->activeSelf());
    b->LoadingEnabled(true);
    b->progress = 0.4567f;
    Step();
    // The bar takes the progress as it is, without the scaling of the ring on a grid tile, while
    // the text is rounded to one decimal: 45.67 becomes 45.7.
    EXPECT_NEAR(b->loading->fillAmount, 0.4567f, 1e-5f);
    EXPECT_EQ(b->percent->text, "45.7 %");
    // Zero progress must give an empty text, not "0.0 %".
    b->progress = 0;
    Step();
    EXPECT_EQ(b->percent->text, "");
    b->StatusEnabled(true);
    EXPECT_EQ(b->status->sprite, b->readySprite);
    b->StatusEnabled(false);
    EXPECT_EQ(b->status->sprite, b->downSprite);
}

// Runs all followers side by side through one sequence of controller states and compares which of
// them are hidden.
TEST_F(TileTest, OverlaysFollowTheListAndTheCleanView) {
    // The argument only carries the type to create; it is a null pointer and is never
    // dereferenced.
    auto follower = [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        Object* o = Object::Create(std::string(T::kTypeName));
        // The object stays inactive until group, duration and follower are in place, so nothing
        // starts on a half-wired fade.
        o->SetActive(false);
        Object* art = Object::Create("Art", o);
        auto* fade = o->AddComponent<CanvasGroupFade>();
        fade->m_group = art->AddComponent<CanvasGroup>();
        // Without a duration a fade is finished at once, so the hidden state can be read after the
        // two frames of each step.
        fade->duration = 0;
        fade->m_autoPlay = false;
        o->AddComponent<T>();
        o->SetActive(true);
        return fade;
    };
    auto* inList = follower((HideInProductListCanvasGroupFade*)nullptr);
    auto* uiList = follower((HideUIProductListCanvasGroupFade*)nullptr);
    auto* outside = follower((HideOutsideProductListCanvasGroupFade*)nullptr);
    auto* clean = follower((HideUICanvasGroupFade*)nullptr);
    auto* orbiter = follower((HideOrbiterOverlayUI*)nullptr);

    // The columns show the rules: uiList is hidden with the list, outside without it, inList only
    // when the list lies over a loaded product, and orbiter with the list or when its own Hide
    // flag is set.
    struct {
        const char* name;
        bool listVisible, didLoadScene, hideUI, orbiterHide;
        // hidden afterwards: inList, uiList, outside, clean, orbiter
        bool hidden[5];
    } steps[] = {
        {"list over nothing loaded", true, false, true, false, {false, true, false, false, true}},
        {"list over a loaded product", true, true, true, false, {true, true, false, true, true}},
        {"a product in its clean view", false, true, true, false, {false, false, true, true, false}},
        {"a product with its interface", false, true, false, false, {false, false, true, false, false}},
        {"the list again: the clean-view follower keeps its state",
         true,
         true,
         false,
         false,
         {true, true, false, false, true}},
        {"a multi-device experience", false, true, false, true, {false, false, true, false, true}},
    };
    // The steps share the same followers and must run in this order, because the fifth expects the
    // clean-view follower to keep what the fourth left.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        parts.control->listVisible = s.listVisible;
        VistelControl::didLoadScene = s.didLoadScene;
        VistelControl::HideUI = s.hideUI;
        HideOrbiterOverlayUI::Hide = s.orbiterHide;
        Steps(2);
        // The order must match the columns of hidden, as the two are compared by index.
        const CanvasGroupFade* fades[] = {inList, uiList, outside, clean, orbiter};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(fades[i]->Hidden(), s.hidden[i]) << fades[i]->gameObject()->name();
    }
}

}  // namespace
}  // namespace vistel

namespace vistel {
namespace {

TEST_F(TileTest, PromoPanelShowsWhatItsRecordNamesAndOpensTheProductAtItsFeature) {
    auto config = std::make_shared<VistelConfig>();
    config->strings = std::vector<VistelString>{};
    for (auto [key, text] : {std::pair{"promo.h", "Neu"}, {"promo.b", "Jetzt ansehen"}}) {
        VistelString s;
        s.key = key;
        // All languages get the same text, so the result does not depend on which one is selected.
        s.value = s.valueEN = s.valueES = s.valuePL = text;
        config->strings->push_back(s);
    }
    VistelAssetLoader::config = config;

    // Makes a complete panel with all its children. It is activated last, so that its start-up
    // finds every field set.
    auto make = [](const char* name) {
        Object* o = Object::Create(name);
        o->SetActive(false);
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetSizeDelta({600, 400});
        auto* panel = o->AddComponent<UIPromoPanel>();
        auto child = [&](const char* n) {
            Object* c = Object::Create(n, o);
            c->AddComponent<RectTransform>();
            return c;
        };
        panel->verticalLayoutGroup = o->AddComponent<VerticalLayoutGroup>();
        panel->icon = child("Icon");
        panel->icon->AddComponent<Image>();
        panel->iconVistelUIImage = panel->icon->AddComponent<VistelUIImage>();
        panel->headText = child("Head")->AddComponent<Text>();
        panel->bodyText = child("Body")->AddComponent<Text>();
        panel->textButton = child("Button");
        panel->buttonText = child("Caption")->AddComponent<Text>();
        // Planted so that the emptied text checked below shows the panel clears what its template
        // contained.
        panel->bodyText->text = "left over";
        o->SetActive(true);
        return panel;
    };
    UIPromoPanel* withIcon = make("WithIcon");
    EXPECT_FALSE(withIcon->icon->activeSelf()) << "everything off until it has data";
    EXPECT_TRUE(withIcon->bodyText->text.empty());
    VistelPromoPanel record;
    record.icon = "promo.png";
    record.headlineKey = "promo.h";
    // Deliberately absent from the catalogue: the body line must be switched off, not show the raw
    // key.
    record.textKey = "promo.missing";
    record.buttonTextKey = "promo.b";
    record.product = "vistel.lamp";
    record.feature = 2;
    withIcon->SetData(record);
    EXPECT_TRUE(withIcon->icon->activeSelf());
    EXPECT_EQ(withIcon->iconVistelUIImage->filename, "promo.png");
    EXPECT_EQ(withIcon->verticalLayoutGroup->childAlignment, TextAnchor::UpperCenter);
    EXPECT_EQ(withIcon->headText->text, "Neu");
    EXPECT_TRUE(withIcon->headText->gameObject()->activeSelf());
    EXPECT_FALSE(withIcon->bodyText->gameObject()->activeSelf()) << "a key without a string shows nothing";
    EXPECT_EQ(withIcon->buttonText->text, "Jetzt ansehen");
    EXPECT_TRUE(withIcon->textButton->activeSelf());
    EXPECT_TRUE(logs->Has("UIPromoPanel SetData " + record.ToString()));

    UIPromoPanel* plain = make("Plain");
    // With only a headline there is no icon, so the layout centres its children vertically, where
    // the panel with an icon aligns them to the top.
    VistelPromoPanel textOnly;
    textOnly.headlineKey = "promo.h";
    plain->SetData(textOnly);
    EXPECT_FALSE(plain->icon->activeSelf());
    EXPECT_EQ(plain->verticalLayoutGroup->childAlignment, TextAnchor::MiddleCenter);
    EXPECT_FALSE(plain->textButton->activeSelf()) << "no caption, no button";

    // The press passes the record's product and feature to the controller. The feature number is
    // kept for later, while the load itself is refused because the configuration is not ready.
    withIcon->OnPressPromo();
    EXPECT_TRUE(parts.control->deepLinkLoadProductWasActive);
    EXPECT_EQ(parts.control->deepLinkProdFeature, 2);
    EXPECT_TRUE(logs->Has(LogType::Error, "LoadProduct failed, config not ready : vistel.lamp"))
        << "the request reached product loading";
}

}  // namespace
}  // namespace vistel
