// The main scene at its edges: a question left on screen when "Main" is torn down, and
// the shrunk grid over the product screen.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/application_statics.h"
#include "app/main_scene_fixture.h"
#include "app/register_app_components.h"
#include "app/vistel_control.h"
#include "app/vistel_modal.h"
#include "content/vistel_config.h"
#include "menu/ui_grid_control.h"
#include "menu/ui_grid_panel.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/scene/builtin_scenes.h"
#include "platform/scene/platform_components.h"
#include "platform/core/transform.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/button.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_pointer.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "ui/canvas_group_fade.h"

namespace vistel::test {
namespace {

class MainSceneEdges : public MainSceneTest {};

// A question on screen while the main scene is torn down (an AR restart leaves it
// through another scene) has no dialog any more to be answered in. The dialog of the
// new main scene must still show the questions asked after it.
TEST_F(MainSceneEdges, AQuestionLeftOnScreenByATornDownMainDoesNotBlockTheNextDialog) {
    LoadMain();
    VistelModal::ShowModal("switch to the marker?", [] {});
    Step();
    ASSERT_TRUE(VistelModal::Busy());

    SceneManager::LoadScene("Offline");
    Step();
    LoadMain();
    ASSERT_NE(VistelModal::Instance(), nullptr);
    EXPECT_FALSE(VistelModal::Busy()) << "no question is on the new dialog";

    VistelModal::ShowModal("next question?", [] {});
    Steps(3);
    ASSERT_NE(VistelModal::Instance()->text, nullptr);
    EXPECT_EQ(VistelModal::Instance()->text->text, "next question?");
    EXPECT_FALSE(VistelModal::Instance()->fade->Hidden());
}

// Six columns of one or two products.
const char* kGridConfig = R"({
  "version": "4.1.2", "products": ["p1"], "languages": ["DE", "EN"],
  "grid": {"columns": [
    {"panels": [{"type": 0, "product": {"name": "A", "scene": "p1", "familly": "F"}},
                {"type": 0, "product": {"name": "B", "scene": "p2", "familly": "F"}}]},
    {"panels": [{"type": 0, "product": {"name": "C", "scene": "p3", "familly": "F"}},
                {"type": 0, "product": {"name": "D", "scene": "p4", "familly": "F"}}]},
    {"panels": [{"type": 0, "product": {"name": "E", "scene": "p5", "familly": "F"}},
                {"type": 0, "product": {"name": "G", "scene": "p6", "familly": "F"}}]},
    {"panels": [{"type": 0, "product": {"name": "H", "scene": "p7", "familly": "F"}}]},
    {"panels": [{"type": 0, "product": {"name": "I", "scene": "p8", "familly": "F"}}]},
    {"panels": [{"type": 0, "product": {"name": "J", "scene": "p9", "familly": "F"}}]}
  ]}
})";

const char* kSmallProduct = R"({"version": 1, "objects": [{
  "name": "p1", "components": [{"type": "VistelProductControl", "fields": {
     "productFeatures": [{"$ref": 20}], "attachRoot": {"$ref": 2}, "positionRoot": {"$ref": 3},
     "scaleRoot": {"$ref": 4}, "rotationGroup": {"$ref": 5}, "rotationCenterGroup": {"$ref": 6}}}],
  "children": [
    {"name": "AttachRoot", "id": 2, "children": [{"name": "PositionRoot", "id": 3, "children": [
      {"name": "ScaleRoot", "id": 4, "children": [{"name": "RotationGroup", "id": 5, "children": [
        {"name": "RotationCenter", "id": 6}]}]}]}]},
    {"name": "Overview", "id": 20, "components": [{"type": "VistelFeature", "fields": {
       "mode": 0, "headline": "Overview"}}]}]}]})";

// With a product open the grid has shrunk into the upper right corner and its tiles have
// faded out. Nothing left of it may take the taps meant for the product screen under it:
// the clean-view button sits in that corner. A product opened from its tile has the
// tile selected (the grid's drag area off); one that has no tile in the grid (opened by
// a link or a promotion) leaves the drag area as it was.
TEST_F(MainSceneEdges, TheShrunkGridDoesNotSwallowTapsOnTheProductScreen) {
    struct Case {
        const char* name;
        const char* scene;
        bool fromTile;
    };
    const Case cases[] = {{"opened from its tile", "p1", true}, {"a product without a tile", "px", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResetApplicationStatics();
        RegisterPlatformComponents();
        RegisterApplicationComponents();
        BuiltinScenes::AddToBuild(BuiltInSceneFiles());
        UiSystem::Install();
        LoadMain();
        SetConfigReady(Config(kGridConfig));
        Steps(30, k60);
        ASSERT_TRUE(UIGridControl::ShowGrid);
        ASSERT_NE(OpenProduct(c.scene, kSmallProduct), nullptr);
        // What LoadProduct does for a product with a tile.
        if (c.fromTile) Control().gridControl->SelectPanel(VistelControl::ProductButtons[c.scene].get());
        Steps(240, k60);  // shrunk and faded
        ASSERT_FALSE(UIGridControl::ShowGrid);

        // Points across "FeatureCanvas/CleanView" (330 × 96 around (875, 110) from the top
        // left of the 1080 × 1920 screen); the input's origin is the lower left.
        for (float x : {740.0f, 875.0f, 1000.0f}) {
            SCOPED_TRACE(x);
            Object* top = EventSystem::RaycastTop({x, 1920 - 110});
            EXPECT_EQ(top ? top->name() : "", "CleanView");
            const bool before = VistelControl::HideUI;
            Input::SimulateTap({x, 1920 - 110});
            for (int i = 0; i < 30 && Input::SimulationPending(); ++i) Step(k60);
            Steps(2, k60);
            EXPECT_NE(VistelControl::HideUI, before) << "the tap reached the clean-view button";
        }
        SceneManager::UnloadSceneAsync(c.scene);
        Steps(2, k60);
    }
}

// How much of an object shows: off when it or a parent is off, else the product of the
// canvas groups' alphas above it.
float Shown(Object* o) {
    if (!o || !o->activeInHierarchy()) return 0;
    float alpha = 1;
    for (Transform* t = &o->transform(); t; t = t->parent())
        if (auto* g = t->gameObject()->GetComponent<CanvasGroup>()) alpha *= g->alpha;
    return alpha;
}

// The clean view hides the interface over the product: its headline and its mode
// buttons go while it is on and come back when it is switched off again.
const char* const kProductScreen[] = {"FeatureCanvas/Interface/Content/Headline",
                                      "FeatureCanvas/Interface/Content/ModeButtons"};

TEST_F(MainSceneEdges, TheCleanViewHidesTheProductScreen) {
    LoadMain();
    SetConfigReady(Config(kGridConfig));
    Steps(30, k60);
    ASSERT_NE(OpenProduct("p1", kSmallProduct), nullptr);
    Steps(120, k60);
    ASSERT_FALSE(VistelControl::HideUI);
    for (const char* path : kProductScreen) {
        SCOPED_TRACE(path);
        ASSERT_NE(Find(path), nullptr);
        EXPECT_GT(Shown(Find(path)), 0.99f) << "shown outside the clean view";
    }
    Control().ToggleHideUI();
    Steps(120, k60);
    ASSERT_TRUE(VistelControl::HideUI);
    for (const char* path : kProductScreen) {
        SCOPED_TRACE(path);
        EXPECT_LT(Shown(Find(path)), 0.01f) << "hidden in the clean view";
    }
    Control().ToggleHideUI();
    Steps(120, k60);
    for (const char* path : kProductScreen) {
        SCOPED_TRACE(path);
        EXPECT_GT(Shown(Find(path)), 0.99f) << "back after the clean view";
    }
}

// A product of three selectable features.
const char* kThreeFeatures = R"({"version": 1, "objects": [{
  "name": "p1", "components": [{"type": "VistelProductControl", "fields": {
     "productFeatures": [{"$ref": 20}, {"$ref": 21}, {"$ref": 22}], "attachRoot": {"$ref": 2},
     "positionRoot": {"$ref": 3}, "scaleRoot": {"$ref": 4}, "rotationGroup": {"$ref": 5},
     "rotationCenterGroup": {"$ref": 6}}}],
  "children": [
    {"name": "AttachRoot", "id": 2, "children": [{"name": "PositionRoot", "id": 3, "children": [
      {"name": "ScaleRoot", "id": 4, "children": [{"name": "RotationGroup", "id": 5, "children": [
        {"name": "RotationCenter", "id": 6}]}]}]}]},
    {"name": "Overview", "id": 20, "components": [{"type": "VistelFeature", "fields": {"mode": 0, "headline": "O"}}]},
    {"name": "One", "id": 21, "components": [{"type": "VistelFeature", "fields": {
       "mode": 1, "isFeature": true, "headline": "One"}}]},
    {"name": "Two", "id": 22, "components": [{"type": "VistelFeature", "fields": {
       "mode": 2, "isFeature": true, "headline": "Two"}}]}]}]})";

// The current mode's buttons show the selected tint whether the mode came from a tap on
// its button or from elsewhere (a link, the product itself); the others the default one.
TEST_F(MainSceneEdges, ATappedModeButtonShowsTheSelectedTint) {
    LoadMain();
    SetConfigReady(Config(kGridConfig));
    Steps(30, k60);
    ASSERT_NE(OpenProduct("p1", kThreeFeatures), nullptr);
    // Opened from its tile (the grid's drag area off, see the test above).
    Control().gridControl->SelectPanel(VistelControl::ProductButtons["p1"].get());
    Steps(60, k60);
    VistelControl& c = Control();
    ASSERT_EQ(c.uiModeButtons.size(), 2u);
    Button* one = c.uiModeButtons[1].at(0).get();
    Button* two = c.uiModeButtons[2].at(0).get();

    c.SetMode(2);  // not through its button
    Steps(30, k60);
    EXPECT_EQ(two->StateColor(), c.buttonColorSelected);

    const auto at = UiPointer::ScreenCenter(one->gameObject());
    ASSERT_TRUE(at.has_value());
    Input::SimulateTap(*at);
    for (int i = 0; i < 30 && Input::SimulationPending(); ++i) Step(k60);
    Steps(30, k60);
    ASSERT_EQ(VistelControl::Mode(), 1) << "the tap reached the button";
    EXPECT_EQ(one->StateColor(), c.buttonColorSelected) << "the tapped mode's button";
    EXPECT_EQ(two->StateColor(), c.buttonColorDefault);
}

// Two questions asked together: a tap on "Yes" answers the first, the dialog goes idle
// (fading out), and the second question is taken in a later frame — not swapped into
// the dialog in the very frame of the answer, where the person would not see that a
// new question is asked.
TEST_F(MainSceneEdges, AnAnsweredQuestionLeavesTheDialogIdleForAFrame) {
    LoadMain();
    VistelModal::ShowModal("first?", [] {});
    VistelModal::ShowModal("second?", [] {});
    Steps(30, k60);
    ASSERT_EQ(VistelModal::Instance()->text->text, "first?");
    Object* yes = Find("ModalCanvas/Modal/Screen/Panel/Yes");
    ASSERT_NE(yes, nullptr);
    const auto at = UiPointer::ScreenCenter(yes);
    ASSERT_TRUE(at.has_value());
    Input::SimulateTap(*at);
    bool idleSeen = false;
    for (int i = 0; i < 10; ++i) {
        Step(k60);
        idleSeen = idleSeen || !VistelModal::Busy();
    }
    EXPECT_EQ(VistelModal::Instance()->text->text, "second?");
    EXPECT_TRUE(idleSeen) << "the second question replaced the first in the frame of the answer";
}

// A product whose overview lists the collection "tech" under "Specs", and names an
// unknown collection, a pair without a parent and one without a collection.
const char* kWithSpecs = R"({"version": 1, "objects": [{
  "name": "p1", "components": [{"type": "VistelProductControl", "fields": {
     "productFeatures": [{"$ref": 20}], "attachRoot": {"$ref": 2}, "positionRoot": {"$ref": 3},
     "scaleRoot": {"$ref": 4}, "rotationGroup": {"$ref": 5}, "rotationCenterGroup": {"$ref": 6}}}],
  "children": [
    {"name": "AttachRoot", "id": 2, "children": [{"name": "PositionRoot", "id": 3, "children": [
      {"name": "ScaleRoot", "id": 4, "children": [{"name": "RotationGroup", "id": 5, "children": [
        {"name": "RotationCenter", "id": 6}]}]}]}]},
    {"name": "Overlays", "transform": {"type": "RectTransform", "fields": {}}, "components": [{"type": "Canvas"}],
     "children": [{"name": "Specs", "id": 30, "transform": {"type": "RectTransform", "fields": {}}}]},
    {"name": "Overview", "id": 20, "components": [{"type": "VistelFeature", "fields": {
       "mode": 0, "headline": "Overview", "specParents": [
         {"parent": {"$ref": 30}, "collection": "tech"}, {"parent": {"$ref": 30}, "collection": "unknown"},
         {"collection": "tech"}, {"parent": {"$ref": 30}, "collection": ""}]}}]}]}]})";

const char* kSpecConfig = R"({
  "version": "4.1.2", "products": ["p1"], "languages": ["DE", "EN"],
  "specs": [{"name": "tech", "specs": [{"template": 0}, {"template": 5}, {"template": -1}]}]
})";

// Each pair of a feature builds its rows from the main scene's templates (a template
// number outside them takes the nearest one); what stands in the way is logged.
TEST_F(MainSceneEdges, SpecListsAreBuiltUnderTheirParentsOrSayWhatIsMissing) {
    LoadMain();
    SetConfigReady(Config(kSpecConfig));
    Steps(30, k60);
    ASSERT_NE(OpenProduct("p1", kWithSpecs), nullptr);
    Steps(2, k60);
    Object* parent = Find("p1/Overlays/Specs");
    ASSERT_NE(parent, nullptr);
    auto rows = [&] {
        std::vector<std::string> names;
        for (const auto& child : parent->children()) names.push_back(child->name());
        return names;
    };

    // The main scene has no row templates yet.
    EXPECT_TRUE(logs->Has("Displaying specs 3 items"));
    EXPECT_TRUE(logs->Has("Displaying specs FAILED : tech has no row templates in the main scene."));
    EXPECT_TRUE(logs->Has("Displaying specs FAILED : unknown not found"));
    EXPECT_TRUE(logs->Has("Displaying specs FAILED : tech has not rectTransform defined."));
    EXPECT_EQ(logs->Count("Displaying specs collection tech"), 2) << "the pair without a collection is skipped";
    EXPECT_TRUE(rows().empty());

    Object* holder = Object::Create("RowTemplates");
    holder->SetActive(false);
    Control().specTemplates = {Object::Create("RowA", holder), Object::Create("RowB", holder)};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Control().SetModeNone();  // a full re-application replaces the rows
        Steps(2, k60);
        EXPECT_EQ(rows(), (std::vector<std::string>{"RowA", "RowB", "RowA"}));
        EXPECT_EQ(Control().specInstances.size(), 3u);
    }
}

}  // namespace
}  // namespace vistel::test
