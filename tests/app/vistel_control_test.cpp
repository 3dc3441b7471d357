// The application controller in the real main scene: its start-up routine and waits,
// the single-instance rule, class-wide state across a re-creation of "Main", and modes
// applied to a product scene loaded by hand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/debug_output.h"
#include "app/main_scene_fixture.h"
#include "app/vistel_control.h"
#include "chapters/default_camera_default_position.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "i18n/vistel_language.h"
#include "i18n/vistel_text.h"
#include "platform/ar/ar_session.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "product/vistel_feature.h"
#include "product/vistel_product_control.h"
#include "ui/canvas_group_fade.h"
#include "ui/canvas_group_scale.h"

namespace vistel::test {
namespace {

// Drives a live VistelControl frame by frame and checks the state, log lines and UI objects it
// leaves behind. Most tests first run OpenP1, which loads the main scene, readies a configuration
// built from kConfig and opens the product described by kProduct; they then call SetMode or a
// toggle and look at the result before and after stepping frames. Several values checked here are
// class-wide (mode, found state, ground plane, HideUI, LoadedProduct), so they outlive a single
// controller and tests set them explicitly where they matter. Expected texts, counts and angles
// come from the two JSON documents, so a change there must be carried into the tests.
const char* kConfig = R"({
  "version": "4.1.2", "products": ["p1"], "languages": ["DE", "EN"],
  "strings": [
    {"key": "p1.overview", "value": "Überblick", "valueEN": "Overview"},
    {"key": "p1.sound", "value": "Klang", "valueEN": "Sound"},
    {"key": "p1.legal", "value": "Hinweis", "valueEN": "Notice"}
  ],
  "galleries": [
    {"name": "g2", "slides": [{"filename": "a.png"}, {"filename": "b.png"}]},
    {"name": "g1", "slides": [{"filename": "a.png"}]}
  ]
})";

// A fade object: the fade on a root that stays on, over its canvas group.
std::string Fade(int id, const std::string& name) {
    // The canvas group takes the id right after the fade's own, so one call uses up two ids:
    // Fade(100, …) occupies 100 and 101. That is why the callers in kProduct count up in twos, and
    // why the scale pop-up starts at 110 after Fade(108, …).
    const std::string group = std::to_string(id + 1);
    return R"({"name": ")" + name + R"(", "transform": {"type": "RectTransform"}, "components": [
        {"type": "CanvasGroupFade", "id": )" + std::to_string(id) + R"(, "fields": {"m_group": {"$ref": )" + group +
           R"(}, "duration": 0.25, "m_hiddenOnStart": true, "m_autoPlay": false}}],
      "children": [{"name": "Group", "transform": {"type": "RectTransform"},
        "components": [{"type": "CanvasGroup", "id": )" + group + R"(, "fields": {"alpha": 0}}]}]})";
}

// Features (object ids 20…): Overview 0; Sound 1 (selectable, a delayed fade, offset,
// no drag turn, turn to front, rain); Design 2 (selectable, no turning, a two-slide
// gallery, a scale pop-up); a second feature of mode 2 that is never used; Light 3
// (selectable, shares Sound's fade).
const std::string kProduct = R"({"version": 1, "objects": [{
  "name": "p1", "components": [{"type": "VistelProductControl", "fields": {
     "productFeatures": [{"$ref": 20}, {"$ref": 21}, {"$ref": 22}, {"$ref": 23}, {"$ref": 24}],
     "attachRoot": {"$ref": 2}, "positionRoot": {"$ref": 3}, "scaleRoot": {"$ref": 4},
     "rotationGroup": {"$ref": 5}, "rotationCenterGroup": {"$ref": 6}, "legalKey": "p1.legal"}}],
  "children": [
    {"name": "AttachRoot", "id": 2, "children": [{"name": "PositionRoot", "id": 3, "children": [
      {"name": "ScaleRoot", "id": 4, "children": [{"name": "RotationGroup", "id": 5, "children": [
        {"name": "RotationCenter", "id": 6}]}]}]}]},
    {"name": "Overlays", "components": [{"type": "Canvas"}], "transform": {"type": "RectTransform"}, "children": [)" +
                           Fade(100, "F0") + "," + Fade(102, "F1") + "," + Fade(104, "F1d") + "," + Fade(106, "F2") +
                           "," + Fade(108, "F2b") + R"(,
      {"name": "S2", "transform": {"type": "RectTransform", "id": 111}, "components": [
        {"type": "CanvasGroupScale", "id": 110, "fields": {"m_group": {"$ref": 111}, "duration": 0.25,
         "m_minScale": 0, "m_hiddenOnStart": true, "m_autoPlay": false}}]}]},
    {"name": "Features", "children": [
      {"name": "Overview", "id": 20, "components": [{"type": "VistelFeature", "fields": {
         "mode": 0, "headline": "Overview", "headlineKey": "p1.overview", "fades": [{"$ref": 100}]}}]},
      {"name": "Sound", "id": 21, "components": [{"type": "VistelFeature", "fields": {
         "mode": 1, "isFeature": true, "headline": "Sound", "headlineKey": "p1.sound", "rain": true,
         "noUserRotation": true, "fades": [{"$ref": 102}], "delayedFadeDelay": 0.5, "delayedFades": [{"$ref": 104}],
         "rootOffset": [0, 0.1, 0], "showFront": true, "targetAngle": 170, "targetAngleTolerance": 20}}]},
      {"name": "Design", "id": 22, "components": [{"type": "VistelFeature", "fields": {
         "mode": 2, "isFeature": true, "headline": "Design", "noRotation": true, "fades": [{"$ref": 106}],
         "scales": [{"$ref": 110}], "mediaGallery": "g2"}}]},
      {"name": "Design twin", "id": 23, "components": [{"type": "VistelFeature", "fields": {
         "mode": 2, "headline": "Twin", "fades": [{"$ref": 108}]}}]},
      {"name": "Light", "id": 24, "components": [{"type": "VistelFeature", "fields": {
         "mode": 3, "isFeature": true, "headline": "Light", "fades": [{"$ref": 102}]}}]}
    ]}]}]})";

CanvasGroupFade* FadeNamed(const std::string& name) {
    // The component sits on the named root, not on its "Group" child. The result is null when the
    // product scene is not loaded, and the tests dereference it directly, so they may call this
    // only while "p1" is open.
    Object* o = Find("p1/Overlays/" + name);
    return o ? o->GetComponent<CanvasGroupFade>() : nullptr;
}

class VistelControlTest : public MainSceneTest {
protected:
    // The order matters: the main scene creates the controller, the ready configuration ends its
    // wait, and the one frame lets its start-up routine notice that before a product is opened. A
    // failed ASSERT in here leaves only this helper, so the calling test carries on and may then
    // fail on a null product.
    void OpenP1() {
        LoadMain();
        SetConfigReady(Config(kConfig));
        Step();
        ASSERT_NE(OpenProduct("p1", kProduct), nullptr);
    }
    // at(0) throws if the controller has no headline text, which ends the test as a failure
    // instead of reading out of bounds.
    std::string Headline() { return Control().headlines.at(0)->text; }
};

// ---- start-up

TEST_F(VistelControlTest, StartUpWaitsWhileTheLoaderLoadsThenUntilTheConfigurationIsReady) {
    // Set before the scene loads, so that the controller's very first look already finds the
    // loader busy.
    VistelAssetLoader::loadingList = true;
    LoadMain();
    VistelControl& control = Control();
    // The first frame: a default rig, the overlay canvases off, the mode request ignored.
    ASSERT_TRUE(control.cameraInstance);
    // The rig's own position component must be the one registered as the class-wide instance;
    // otherwise code that goes through Instance() would work on another rig.
    EXPECT_EQ(control.cameraInstance->GetComponentInChildren<DefaultCameraDefaultPosition>(),
              DefaultCameraDefaultPosition::Instance());
    EXPECT_FALSE(VistelControl::IsCameraInstanceAR());
    // Only the Canvas component is switched off. The object itself stays active, which the next
    // check pins down.
    EXPECT_FALSE(control.legalCanvas->enabled());
    EXPECT_TRUE(control.legalCanvas->gameObject()->activeSelf());
    EXPECT_FALSE(control.gridCanvas->enabled());
    EXPECT_EQ(control.scenesInBuild, (std::vector<std::string>{"Main", "Offline", "Offline Error"}));
    EXPECT_EQ(VistelControl::Mode(), VistelControl::ModeNone);

    // Waits while loading, then for readiness: one look per frame, the hand-off in the
    // first frame that finds both.
    struct Row {
        bool loading, ready;
        bool listReady;
    };
    // Each row is set before its frame runs. Row 1 is ready while still loading, so readiness
    // alone is not enough; rows 2 and 3 have finished loading without being ready, so the end of
    // loading is not enough either; row 4 has both and must hand over within that same frame.
    const std::vector<Row> rows = {{true, false, false}, {true, true, false},  {false, false, false},
                                   {false, false, false}, {false, true, true}};
    for (size_t i = 0; i < rows.size(); ++i) {
        VistelAssetLoader::loadingList = rows[i].loading;
        // A ready row needs a real configuration for the grid to be built from. The other branch
        // has to clear the flag again, because row 1 has already raised it and row 2 must find it
        // down.
        if (rows[i].ready) SetConfigReady(Config(kConfig));
        else VistelAssetLoader::configReady = false;
        Step();
        EXPECT_EQ(control.ListReady(), rows[i].listReady) << "frame " << i;
    }
    EXPECT_TRUE(control.ListVisible());
    EXPECT_EQ(logs->Count("VistelControl Awake : "), 1);
    // Further frames after the hand-off give a routine that failed to stop the chance to build the
    // grid a second time, which the count below would show.
    Steps(3);
    // The hand-off builds the grid once and shows the list it made.
    EXPECT_EQ(logs->Count("ShowProductList MAIN..."), 1) << "the grid is built once";
}

TEST_F(VistelControlTest, StartUpEndsWithTheStartPromotionOrTheProductThatWasOpen) {
    // One way for start-up to end. An empty expectedLog means that no promotion line may be
    // logged. The deep-link flag becomes fields of the new controller, whereas loadedProduct and
    // startPromo reach it through the loader and the configuration.
    struct Case {
        const char* name;
        std::string loadedProduct;
        std::string startPromo;
        bool deepLinkPromo;
        std::string expectedLog;
        bool listVisible;
    };
    // The third case sets both promotions, and the log must name "linked" and not "start". The
    // fourth sets a start promotion next to an open product, and there the attempt to re-open "p1"
    // is what is looked for.
    const std::vector<Case> cases = {
        {"no promotion", "", "", false, "", true},
        {"start promotion", "", "start", false, "ShowPromoPanels : no promo collection start", true},
        {"a deep-link promotion wins", "", "start", true, "ShowPromoPanels : no promo collection linked", true},
        // This configuration has no scene record for it: the re-open ends at once, in the list.
        {"product open before", "p1", "start", false, "LoadSceneAsync no scene record : p1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // LoadedProduct is class-wide and would carry over from the previous case, so it is
        // written every time, even when empty. Readiness is taken back before the load as well;
        // otherwise the new controller could hand over before the deep-link fields and the
        // promotion name are in place.
        VistelAssetLoader::LoadedProduct = c.loadedProduct;
        VistelAssetLoader::configReady = false;
        logs->Clear();
        LoadMain();
        // These fields belong to the instance, so they can be set only after LoadMain has created
        // it, and must be set before the configuration turns ready.
        if (c.deepLinkPromo) {
            Control().deepLinkLoadPromoWasActive = true;
            Control().deepLinkPromoPanelName = "linked";
        }
        auto config = Config(kConfig);
        config->startPromoPanel = c.startPromo;
        SetConfigReady(config);
        Steps(2);
        EXPECT_TRUE(Control().ListReady());
        EXPECT_EQ(Control().ListVisible(), c.listVisible);
        if (!c.expectedLog.empty()) {
            EXPECT_TRUE(logs->HasSubstring(c.expectedLog));
        } else {
            EXPECT_FALSE(logs->HasSubstring("ShowPromoPanels"));
        }
        // Comparing two booleans checks both directions: the line appears when a product was open
        // and is absent in the other three cases.
        EXPECT_EQ(logs->HasSubstring("Vistel start load LoadedProduct : p1"), !c.loadedProduct.empty());
    }
}

TEST_F(VistelControlTest, ASecondControllerLogsAndStaysPassive) {
    LoadMain();
    VistelControl* first = &Control();
    Object* other = Object::Create("Other");
    // Added to an ordinary object while the first controller is alive, which is the situation the
    // error message warns about. The first must remain the registered instance, and the second
    // must start no routine that could act on the shared class-wide state.
    auto* second = other->AddComponent<VistelControl>();
    Steps(2);
    EXPECT_TRUE(logs->Has(LogType::Error,
                          "VistelControl Awake on second instance. Unload Main fully before instantiating control."));
    EXPECT_EQ(VistelControl::Instance(), first);
    EXPECT_FALSE(second->cameraInstance) << "the second controller builds no rig";
    EXPECT_EQ(second->RunningRoutineCount(), 0u);
}

TEST_F(VistelControlTest, ClassWideStateSurvivesARecreationOfMain) {
    OpenP1();
    // Every value set here differs from what a plain start would be checked for: a valid mode with
    // a feature, ground plane off, a gallery number. Keeping them therefore shows that the new
    // controller did not reset them.
    Control().SetMode(2);
    VistelControl::SetMarkerFound(true);
    VistelControl::UseGroundPlane = false;
    VistelControl::CameraGalleryNum = 1;
    // A reference, not an address: the new controller may well be allocated where the old one was.
    Ref<VistelControl> before(&Control());

    // The main scene is torn down and built again (an AR restart leaves it through
    // another scene); the product scene goes with it.
    SceneManager::LoadScene("Offline");
    Step();
    // The instance must be cleared when its scene goes. If it were not, the controller created by
    // the next LoadMain would count as a second instance and stay passive.
    EXPECT_EQ(VistelControl::Instance(), nullptr);
    EXPECT_FALSE(before) << "the first controller went with its scene";
    LoadMain();
    EXPECT_NE(VistelControl::Instance(), nullptr);
    EXPECT_FALSE(logs->HasSubstring("second instance"));
    // Mode and validity are plain values and stay at 2 and true, while the feature they came from
    // is gone and reads as null below. Code that runs after a re-creation must therefore check
    // CurrentFeature() for null even when StateValid() is true.
    EXPECT_EQ(VistelControl::Mode(), 2);
    EXPECT_TRUE(VistelControl::StateValid());
    EXPECT_TRUE(VistelControl::MarkerFound());
    EXPECT_FALSE(VistelControl::UseGroundPlane);
    EXPECT_EQ(VistelControl::CameraGalleryNum, 1);
    EXPECT_EQ(VistelControl::CurrentFeature(), nullptr) << "the feature went with its scene";
}

// ---- modes

TEST_F(VistelControlTest, SetModeAppliesKnownModesOnceAndMatchesTheFirstFeature) {
    LoadMain();
    Control().SetModeNone();
    EXPECT_EQ(VistelControl::Mode(), VistelControl::ModeNone) << "ignored while no product is loaded";
    SetConfigReady(Config(kConfig));
    Step();
    ASSERT_NE(OpenProduct("p1", kProduct), nullptr);
    // InitProduct applied the base mode.
    ASSERT_EQ(VistelControl::Mode(), 0);
    // One SetMode call and what it must leave behind. The two counts tell a mode that was applied
    // apart from a request that was ignored, which the resulting mode alone cannot show.
    struct Row {
        const char* what;
        int request;
        int mode;
        bool valid;
        const char* feature;
        int modeLogs;  // "VistelProductControl mode N" lines this call writes
        int events;    // analytics events it queues
    };
    // The rows build on each other, so their order is part of the test. After mode 7 the feature
    // is still "Design" from the row before. Then -5 gives mode 0, and -1 is applied again
    // although the mode is already 0, while a plain 0 is dropped: a repeat is recognised by the
    // number as requested, not by the mode it turns into.
    const std::vector<Row> rows = {
        {"a known mode", 1, 1, true, "Sound", 1, 1},
        {"the same mode again", 1, 1, true, "Sound", 0, 0},
        {"two features of mode 2: the first", 2, 2, true, "Design", 1, 1},
        {"an unknown mode keeps the feature", 7, 7, false, "Design", 1, 0},
        {"a negative request means mode 0", -5, 0, true, "Overview", 1, 1},
        {"mode 0 asked for again through a negative request", -1, 0, true, "Overview", 1, 1},
        {"mode 0 asked for as 0 is ignored", 0, 0, true, "Overview", 0, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Cleared for each row, so the counts below belong to this one call.
        logs->Clear();
        Control().SetMode(r.request);
        EXPECT_EQ(VistelControl::Mode(), r.mode);
        EXPECT_EQ(VistelControl::StateValid(), r.valid);
        ASSERT_NE(VistelControl::CurrentFeature(), nullptr);
        EXPECT_EQ(VistelControl::CurrentFeature()->name(), r.feature);
        EXPECT_EQ(logs->Count("VistelProductControl mode " + std::to_string(r.mode)), r.modeLogs);
        // rfind with position 0 matches only at the start of the text, so the comparison adds 1
        // for each line that begins with the event prefix and 0 for the others.
        int events = 0;
        for (const auto& t : logs->Texts())
            events += t.rfind("VistelAnalytics event product.feature.p1.", 0) == 0;
        EXPECT_EQ(events, r.events);
        EXPECT_EQ(logs->Has(LogType::Error, "VistelProductControl invalid state : 7"), r.request == 7);
    }
    // The last row left mode 0, so this request is a real change. The event ends in "Sound",
    // whereas the headline displayed for the same feature elsewhere in these tests is the German
    // "Klang", so reports do not depend on the displayed wording.
    Control().SetMode(1);
    EXPECT_TRUE(logs->Has("VistelAnalytics event product.feature.p1.Sound"));
}

TEST_F(VistelControlTest, SetModeCopiesTheFeaturesTurningRulesAndOffset) {
    OpenP1();
    VistelControl& c = Control();
    Control().SetMode(1);
    // The feature's flags are negative and the controller's are positive. Sound has
    // noUserRotation, which stops turning by the user but leaves enableModeRotate on; Design has
    // noRotation, which does the reverse.
    EXPECT_FALSE(c.enableUserModeRotate);
    EXPECT_TRUE(c.enableModeRotate);
    EXPECT_EQ(c.currentOffset, (Vec3{0, 0.1f, 0}));
    EXPECT_TRUE(c.showFront);
    EXPECT_EQ(c.targetAngle, 170);
    EXPECT_EQ(c.targetAngleTolerance, 20);
    // Design sets no offset, front or angle of its own. The values of Sound must be overwritten
    // with the defaults, not left standing, or the product would stay shifted by 0.1 in the next
    // mode.
    Control().SetMode(2);
    EXPECT_TRUE(c.enableUserModeRotate);
    EXPECT_FALSE(c.enableModeRotate);
    EXPECT_EQ(c.currentOffset, (Vec3{0, 0, 0}));
    EXPECT_FALSE(c.showFront);
    EXPECT_EQ(c.targetAngle, 180) << "the feature's default";
    // The feature names gallery "g2", which has two slides in kConfig; "g1" comes second there and
    // has one, so the count also shows that the right gallery was picked.
    EXPECT_TRUE(logs->Has("BuildCarouselDots 2"));
    Control().SetMode(9);
    EXPECT_FALSE(c.enableModeRotate) << "an invalid state does not turn the product";
}

TEST_F(VistelControlTest, ModeButtonsShowTheCurrentModeInEveryRow) {
    OpenP1();
    VistelControl& c = Control();
    // Two rows: a second root gets its buttons when the product is handed over again.
    Object* second = Instantiate(c.uiButtonRoots[0]->gameObject(), c.uiButtonRoots[0]->transform()->parent());
    // The new root must be in the list before InitProduct runs, since that call fills the rows.
    c.uiButtonRoots.emplace_back(second->GetComponent<RectTransform>());
    c.InitProduct(VistelProductControl::Instance()->productFeatures);
    // Opening the product had already made three buttons. Ending with 6 and not 9 shows that the
    // list is rebuilt on a second InitProduct, not appended to.
    ASSERT_EQ(c.uiButtons.size(), 6u) << "three selectable features, two rows";
    ASSERT_EQ(c.uiModeButtons.size(), 3u);
    for (int selected : {1, 2, 3}) {
        SCOPED_TRACE(selected);
        c.SetMode(selected);
        // The map goes from a mode to its buttons, one per row in the order of uiButtonRoots. So
        // [1][0] further down is the mode 1 button of the first row, and [3][1] the mode 3 button
        // of the second.
        for (const auto& [mode, buttons] : c.uiModeButtons) {
            ASSERT_EQ(buttons.size(), 2u);
            for (const auto& b : buttons) {
                // A selected button has the dot sprite, a black icon and a fully transparent
                // circle; the others have the outline, a white icon and an opaque circle. Checking
                // the unselected ones too catches a button that keeps its highlight after the mode
                // has moved on.
                const bool on = mode == selected;
                auto* background = b->GetComponent<Image>();
                auto* icon = b->transform()->Find("icon")->gameObject()->GetComponent<Image>();
                auto* circle = b->transform()->Find("circle")->gameObject()->GetComponent<Image>();
                EXPECT_EQ(background->sprite, on ? c.btnSpriteDot : c.btnSpriteOutline) << "mode " << mode;
                EXPECT_EQ(b->colors.normalColor, on ? c.buttonColorSelected : c.buttonColorDefault);
                EXPECT_EQ(icon->color, on ? Color::Black() : Color::White());
                EXPECT_EQ(circle->color.a, on ? 0.0f : 1.0f);
                EXPECT_EQ(b->colors.pressedColor, c.uiButtonTemplate->colors.pressedColor) << "other colours kept";
            }
        }
    }
    // A button of a template without "icon" and "circle" only changes its background.
    Button* bare = c.uiModeButtons[1][0].get();
    // Removed immediately, because SetMode follows with no frame in between and must already find
    // the children gone. The loop ended in mode 3, so the request for mode 1 is not dropped as a
    // repeat.
    DestroyImmediate(bare->transform()->Find("icon")->gameObject());
    DestroyImmediate(bare->transform()->Find("circle")->gameObject());
    c.SetMode(1);
    EXPECT_EQ(bare->GetComponent<Image>()->sprite, c.btnSpriteDot);
    // Clicking a button applies its mode.
    c.uiModeButtons[3][1]->Press();
    EXPECT_EQ(VistelControl::Mode(), 3);
    EXPECT_TRUE(logs->Has("uiButton click : new mode #3"));
}

// The overlays of other features fade out at once; the feature's own fade in after the
// delay, delayed ones later still; the headline follows the delay. At two frame rates.
TEST_F(VistelControlTest, OverlaysFadeOutAtOnceAndInAfterTheDelay) {
    // The timing must not depend on the frame length, so the whole sequence runs once per step
    // size, with the product opened anew each time.
    for (double dt : {kStep, k60}) {
        SCOPED_TRACE(dt);
        OpenP1();
        VistelControl& c = Control();
        // The times below rest on this delay of one second. If the scene's value changed, the 1.5
        // and 2.5 second spans would have to change with it.
        ASSERT_EQ(c.fadeInDelay, 1);
        // Opening the product applies mode 0, whose own fade also waits for the delay. The test
        // waits for F0 to start and then to finish its 0.25 seconds, so that the change to mode 1
        // begins from a settled picture.
        RunUntil([] { return !FadeNamed("F0")->Hidden(); }, 200, dt);
        Steps(static_cast<int>(1.5 / dt), dt);
        ASSERT_TRUE(FadeNamed("F0")->FullyShown());
        EXPECT_EQ(Headline(), "Überblick");

        const double start = Time::time();
        c.SetMode(1);
        // Read with no frame in between, so the hidden state has to change within the SetMode call
        // itself.
        EXPECT_TRUE(FadeNamed("F0")->Hidden()) << "out at once";
        EXPECT_TRUE(FadeNamed("F1")->Hidden());
        EXPECT_TRUE(c.backFades[0]->Hidden());
        EXPECT_EQ(Headline(), "Überblick") << "the headline waits for the delay";
        // The value -1 stands for "not seen yet". A fade that never comes in keeps it and fails
        // the checks below, since -1 is less than 1.0.
        double f1In = -1, f1dIn = -1;
        // Long enough for the slowest part: a delay of 1, then 0.5 for the delayed fade, then 0.25
        // to fade in makes 1.75 seconds.
        while (Time::time() - start < 2.5) {
            Step(dt);
            if (f1In < 0 && !FadeNamed("F1")->Hidden()) f1In = Time::time() - start;
            if (f1dIn < 0 && !FadeNamed("F1d")->Hidden()) f1dIn = Time::time() - start;
        }
        EXPECT_GE(f1In, 1.0);
        // The start can be noticed only at a frame boundary, so it may come up to one frame late;
        // the tiny extra term absorbs rounding in the added-up frame times.
        EXPECT_LT(f1In, 1.0 + dt + 1e-9) << "in the first frame after the delay";
        EXPECT_GE(f1dIn, f1In) << "the delayed fade starts with the others";
        EXPECT_EQ(Headline(), "Klang");
        EXPECT_FALSE(c.backFades[0]->Hidden());
        // Its delayed fade becomes visible half a second later than its plain one.
        EXPECT_TRUE(FadeNamed("F1d")->FullyShown());

        // A fade both features list stays as it is; the design's scale pops up.
        c.SetMode(3);
        // Sound and Light both refer to fade 102. Hiding it and bringing it back would make it
        // blink, so SetMode has to leave out of the hiding whatever the new feature lists as well.
        EXPECT_FALSE(FadeNamed("F1")->Hidden()) << "Light lists it too";
        EXPECT_TRUE(FadeNamed("F1d")->Hidden());
        c.SetMode(2);
        EXPECT_TRUE(FadeNamed("F1")->Hidden());
        Steps(static_cast<int>(1.5 / dt), dt);
        EXPECT_FALSE(Find("p1/Overlays/S2")->GetComponent<CanvasGroupScale>()->Hidden());
        EXPECT_TRUE(FadeNamed("F2b")->Hidden()) << "the second feature of mode 2 is never used";

        // An unknown mode: everything out, nothing in, back buttons as they were.
        c.SetMode(8);
        Steps(static_cast<int>(1.5 / dt), dt);
        for (const char* f : {"F0", "F1", "F1d", "F2", "F2b"}) EXPECT_TRUE(FadeNamed(f)->Hidden()) << f;
        EXPECT_FALSE(c.backFades[0]->Hidden());
        EXPECT_EQ(Headline(), "Design");
        // The product is closed so that the next pass opens it from scratch, with fades that start
        // hidden and no state from this frame rate.
        SceneManager::UnloadSceneAsync("p1");
        Steps(2, dt);
    }
}

// Each request follows the previous one after a single frame, while the earlier fade-in is still
// waiting for its delay. A new mode must cancel that wait; otherwise overlays of two features
// would end up on screen together. The 16 frames have to outlast the delay for the check to mean
// anything.
TEST_F(VistelControlTest, ModeChangesFasterThanTheDelayShowOnlyTheLastFeature) {
    OpenP1();
    Control().SetMode(1);
    Step();
    Control().SetMode(2);
    Step();
    Control().SetMode(9);  // invalid: nothing may come back in
    Steps(16);
    for (const char* f : {"F0", "F1", "F1d", "F2"}) EXPECT_TRUE(FadeNamed(f)->Hidden()) << f;
    Control().SetMode(1);
    Step();
    Control().SetMode(2);
    Steps(16);
    EXPECT_TRUE(FadeNamed("F1")->Hidden());
    EXPECT_FALSE(FadeNamed("F2")->Hidden());
    EXPECT_EQ(Headline(), "Design");
}

TEST_F(VistelControlTest, RainFadesTheDropsInAndOut) {
    OpenP1();
    VistelControl& c = Control();
    c.SetMode(1);
    // Only Sound has rain set. Right after the call the level is still 0 because the fade advances
    // with the frames, not inside SetMode.
    EXPECT_EQ(VistelControl::DropsFade(), 0) << "the fade starts from the level it found";
    Steps(4);
    EXPECT_GT(VistelControl::DropsFade(), 0) << "and climbs over its three seconds";
    EXPECT_LT(VistelControl::DropsFade(), 1);
    // The comparison with 1 is exact, so a fade that stopped just short of its target would use up
    // the 40 frames and fail the next check.
    RunUntil([] { return VistelControl::DropsFade() == 1; }, 40);
    EXPECT_EQ(VistelControl::DropsFade(), 1) << "level 1 reached exactly";
    // Design has no rain, so the level falls from 1 over several frames; it must be partway after
    // four and exactly 0 after twelve.
    c.SetMode(2);
    Steps(4);
    EXPECT_GT(VistelControl::DropsFade(), 0);
    EXPECT_LT(VistelControl::DropsFade(), 1);
    Steps(8);
    EXPECT_EQ(VistelControl::DropsFade(), 0);
}

TEST_F(VistelControlTest, TheCleanViewToggleReturnsToTheBaseModeOnlyWhenItHides) {
    OpenP1();
    // A mode other than 0 is chosen before each toggle. Without it, "returned to mode 0" and "left
    // the mode alone" could not be told apart.
    Control().SetMode(2);
    ASSERT_FALSE(VistelControl::HideUI);
    logs->Clear();
    Control().ToggleHideUI();
    EXPECT_TRUE(VistelControl::HideUI);
    EXPECT_EQ(VistelControl::Mode(), 0);
    EXPECT_TRUE(logs->Has("UI hidden"));
    Control().SetMode(3);
    Control().ToggleHideUI();
    EXPECT_FALSE(VistelControl::HideUI);
    EXPECT_EQ(VistelControl::Mode(), 3);
    EXPECT_TRUE(logs->Has("UI shown"));
}

TEST_F(VistelControlTest, MarkerFoundResetsThePoseOnlyWhenItChanges) {
    OpenP1();
    VistelProductControl* p = VistelProductControl::Instance();
    // The reset copies this class-wide scale back. The root is put at 2 before each call, so 0.5
    // afterwards means a reset happened and 2 means none did.
    VistelProductControl::originalScale = {0.5f, 0.5f, 0.5f};
    p->scaleRoot->SetLocalScale({2, 2, 2});
    // Read instead of assumed, so that the first call repeats the current value and the second,
    // with its opposite, is certain to be a change.
    const bool found = VistelControl::MarkerFound();  // the 3D view's follower set it at its first run
    VistelControl::SetMarkerFound(found);
    EXPECT_EQ(p->scaleRoot->localScale(), (Vec3{2, 2, 2})) << "the same value resets nothing";
    VistelControl::SetMarkerFound(!found);
    EXPECT_EQ(p->scaleRoot->localScale(), (Vec3{0.5f, 0.5f, 0.5f}));
    p->scaleRoot->SetLocalScale({2, 2, 2});
    // Enabling keeps the user's scale and disabling restores the original one, so the order true
    // then false shows both.
    VistelControl::SetEnableScaleRotate(true);
    EXPECT_EQ(p->scaleRoot->localScale(), (Vec3{2, 2, 2}));
    VistelControl::SetEnableScaleRotate(false);
    EXPECT_EQ(p->scaleRoot->localScale(), (Vec3{0.5f, 0.5f, 0.5f}));
}

TEST_F(VistelControlTest, InitProductBuildsButtonsForSelectableFeaturesWithIcons) {
    LoadMain();
    SetConfigReady(Config(kConfig));
    Step();
    VistelProductControl* p = OpenProduct("p1", kProduct);
    ASSERT_NE(p, nullptr);
    VistelControl& c = Control();
    EXPECT_TRUE(logs->Has("InitProduct : 5 states"));
    EXPECT_TRUE(VistelControl::didInitProduct);
    // Three mode buttons and the disclaimer button, in the row's order.
    Transform* row = c.uiButtonRoots[0]->transform();
    // Of the five features, Overview and the twin are not marked as selectable. Sound, Design and
    // Light give three buttons, and the disclaimer button makes four.
    ASSERT_EQ(row->childCount(), 4);
    EXPECT_EQ(row->GetChild(3)->gameObject()->name(), "LegalButton");
    // The features list six fades between them, as F1 belongs to both Sound and Light. Five means
    // that the shared one was collected once.
    EXPECT_EQ(c.allFades.size(), 5u) << "each fade once";
    EXPECT_EQ(c.allScales.size(), 1u);
    EXPECT_EQ(c.legalText->text->text, "Hinweis");
    // A feature without its icon gets no button; no disclaimer key hides the legal buttons.
    p->productFeatures[1]->icon.reset();
    p->legalKey.clear();
    c.InitProduct(p->productFeatures);
    Step();
    EXPECT_EQ(row->childCount(), 2);
    EXPECT_TRUE(logs->Has(LogType::Error, "NO product disclaimer key"));
    EXPECT_EQ(VistelControl::Mode(), 0) << "the first mode is applied again";
}

}  // namespace
}  // namespace vistel::test

namespace vistel::test {
namespace {

// ---- the per-frame hints, the rig switch, the clean-view button, the on-screen log

TEST_F(VistelControlTest, FindHintsFollowTheFoundStateOneFrameLateInMarkerPlacement) {
    OpenP1();
    VistelControl& c = Control();
    CanvasGroupFade* find = c.findFades.at(0).get();
    struct Row {
        bool groundPlane, found;
        bool hintShown;
    };
    // The hint shows only with ground plane off and nothing found. Rows 2 and 3 both have found as
    // false and differ only in placement, which shows that placement alone can hide the hint.
    const std::vector<Row> rows = {{false, false, true}, {false, true, false}, {false, false, true},
                                   {true, false, false}, {true, true, false}};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        VistelControl::UseGroundPlane = rows[i].groundPlane;
        // UseGroundPlane is a plain variable, so writing it notifies nobody. Clearing this flag
        // makes the next frame apply the hints again even when the found state is the same as in
        // the row before.
        VistelControl::didInitFeatures = false;  // as after a fresh product
        VistelControl::SetMarkerFound(rows[i].found);
        Step();
        EXPECT_TRUE(VistelControl::didInitFeatures);
        EXPECT_EQ(c.FindHidden(), rows[i].found);
        EXPECT_EQ(!find->Hidden(), rows[i].hintShown);
    }
    // A change of the found state alone is picked up in the next frame.
    VistelControl::UseGroundPlane = false;
    VistelControl::SetMarkerFound(false);
    Step();
    ASSERT_FALSE(find->Hidden());
    VistelControl::SetMarkerFound(true);
    // The controller's copy changes in its per-frame run, not in SetMarkerFound, so code that asks
    // FindHidden() in the same frame still gets the old answer.
    EXPECT_FALSE(c.FindHidden());
    Step();
    EXPECT_TRUE(c.FindHidden());
    EXPECT_TRUE(find->Hidden());
}

TEST_F(VistelControlTest, TheRoomScanIntroductionEndsAfterItsDelay) {
    OpenP1();
    VistelControl& c = Control();
    // The introduction is started by hand: the flag, its start time and the visible scan hint are
    // the three things the per-frame code works from.
    VistelControl::roomScanIntro = true;
    c.roomScanIntroTime = Time::time();
    c.ToggleRoomScan(true);
    ASSERT_FALSE(c.scanFades[0]->Hidden());
    VistelControl::SetMarkerFound(true);
    Step();
    EXPECT_FALSE(c.FindHidden()) << "held off while the introduction runs";
    RunUntil([] { return !VistelControl::RoomScanIntro(); }, 100);
    EXPECT_GT(Time::time() - c.roomScanIntroTime, c.roomScanIntroDelay);
    // The end is noticed in the first frame after the delay has passed, so the measured time may
    // exceed it slightly; two frames are allowed for that.
    EXPECT_LE(Time::time() - c.roomScanIntroTime, c.roomScanIntroDelay + 2 * kStep);
    EXPECT_TRUE(c.scanFades[0]->Hidden());
    EXPECT_TRUE(logs->Has("Room scan intro done"));
}

TEST_F(VistelControlTest, SwitchingTheRigTwiceReturnsToTheDefaultRigInModeZero) {
    OpenP1();
    VistelControl& c = Control();
    c.SetMode(2);
    // Kept to compare addresses while the rig is alive. It must not be used after ToggleUseAR,
    // which replaces the rig.
    Object* rig = c.cameraInstance.get();
    c.BuildDefaultCamera();
    EXPECT_EQ(c.cameraInstance.get(), rig) << "building the rig that exists does nothing";
    c.ToggleUseAR();
    EXPECT_EQ(VistelControl::Mode(), 0);
    EXPECT_TRUE(VistelControl::IsCameraInstanceAR());
    ASSERT_TRUE(c.cameraInstance);
    EXPECT_NE(c.cameraInstance->GetComponentInChildren<ARSession>(), nullptr) << "the AR rig";
    // Set again so that the second switch also has a mode to return from.
    c.SetMode(2);
    c.ToggleUseAR();
    EXPECT_FALSE(c.useAR);
    EXPECT_EQ(VistelControl::Mode(), 0);
    EXPECT_FALSE(VistelControl::IsCameraInstanceAR());
    EXPECT_TRUE(c.cameraInstance);
}

// The AR services are asked once, when the main scene first runs: switching to AR and back
// builds a new rig each time, but asks for no install again (a person who declined the
// install prompt is not asked with every switch).
TEST_F(VistelControlTest, TheArServicesAreAskedOnceAndNotWithEveryRig) {
    OpenP1();
    VistelControl& c = Control();
    Steps(2);
    EXPECT_EQ(logs->Count("ArCoreApk requestInstall : INSTALLED"), 1) << "asked when the main scene first ran";
    // Four switches build the AR rig twice and the default rig twice, so a request tied to
    // building a rig would raise the count above 1.
    for (int i = 0; i < 4; ++i) {
        c.ToggleUseAR();
        Steps(2);
    }
    EXPECT_EQ(logs->Count("ArCoreApk requestInstall : INSTALLED"), 1);
}

TEST_F(VistelControlTest, TheCleanViewButtonShowsTheStateAndToggles) {
    OpenP1();
    Object* toggle = FindWithComponent("HideUIButtonSwitch");
    ASSERT_NE(toggle, nullptr);
    Object* shown = toggle->transform().Find("ClearView")->gameObject();
    Object* hidden = toggle->transform().Find("ShowUI")->gameObject();
    Step();
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_FALSE(hidden->activeSelf());
    // The button is found by the name of the handler it calls. HideUI changes within the press,
    // while the two child objects follow in the next frame, hence the step before they are
    // checked.
    ASSERT_TRUE(Button::FindCalling("OnToggle")->Press());
    EXPECT_TRUE(VistelControl::HideUI);
    Step();
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_TRUE(hidden->activeSelf());
}

TEST_F(VistelControlTest, TheOnScreenLogShowsEveryMessageNewestFirstInItsColour) {
    LoadMain();
    Log::Error("broken");
    Log::Warning("careful");
    Log::Info("plain");
    Step();
    // The lookup by path finds nothing because the canvas is off, so the text is reached through
    // the controller's own component instead. It is kept up to date even while nobody can see it.
    Object* log = Find("DebugCanvas/Page/Log");
    ASSERT_EQ(log, nullptr) << "the log's canvas is off";
    const std::string shown = Control().GetComponent<DebugOutput>()->debugText->text;
    // Newest comes first, so everything before the "broken" line is what was logged after it:
    // "plain", then "careful". Cutting there leaves out older start-up messages, which the test
    // need not know.
    EXPECT_EQ(shown.substr(0, shown.find("<color=#FF0000FF>Err: broken</color>\n")),
              "<color=#000000FF>Log: plain</color>\n<color=#FFFF00FF>War: careful</color>\n");
    EXPECT_TRUE(logs->Has("plain")) << "passed on to the handler before it";
}

}  // namespace
}  // namespace vistel::test
