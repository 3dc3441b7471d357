// Scene documents as scene sources: the build list of built-in scenes, replacing and
// additive loads, the scene an object belongs to, unloading, failed builds.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/scene.h"
#include "platform/scene/builtin_scenes.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene_document.h"
#include "scene_test_components.h"
#include "support/engine_fixture.h"

// Declared at global scope, before the test namespaces open, because that is where the definition
// must be found when linking. The tests rely on its list holding Boot, Main and Broken in that
// order.
vistel::EmbeddedScenes TestBuiltinScenes();

namespace vistel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The spinner makes it visible that the loaded scene runs and that it is freed again. The recorder
// on the child carries the tag "part", which is the name its callbacks have in the log.
constexpr const char* kExtra = R"({"version": 1, "objects": [
    {"name": "Product", "components": [{"type": "Spinner", "fields": {"degreesPerSecond": 8}}],
     "children": [{"name": "Part", "components": [{"type": "Recorder", "fields": {"tag": "part"}}]}]}]})";

// Adds the built-in scenes to the build list but loads none of them, so a test begins by loading
// what it needs. The scene "Extra" is not in that list; tests that use it call RegisterExtra
// first.
class SceneManagerTest : public EngineTest {
protected:
    SceneManagerTest() {
        RegisterTestComponents();
        Calls().clear();
        BuiltinScenes::AddToBuild(TestBuiltinScenes());
    }
    ~SceneManagerTest() override { ComponentRegistry::ResetStatics(); }

    // Registers the scene under the name used by the load calls, with its text supplied from
    // memory by a callback. The lambda needs no capture, since kExtra is a constant at namespace
    // scope.
    void RegisterExtra() {
        SceneManager::Register("Extra", "scenes/Extra.scene",
                               SceneDocument::Builder("scenes/Extra.scene", [] { return Result<std::string>(kExtra); },
                                                      nullptr));
    }
};

TEST_F(SceneManagerTest, BuildListKeepsTheListedOrder) {
    ASSERT_EQ(SceneManager::sceneCountInBuildSettings(), 3);
    // The build index is the place in the list, counted from 0. NameFromPath drops the folder and
    // the extension, so "scenes/Main.scene" gives "Main", the name that loads go by.
    EXPECT_EQ(SceneManager::GetScenePathByBuildIndex(0), "scenes/Boot.scene");
    EXPECT_EQ(SceneManager::GetScenePathByBuildIndex(1), "scenes/Main.scene");
    EXPECT_EQ(SceneManager::GetScenePathByBuildIndex(2), "scenes/Broken.scene");
    EXPECT_EQ(SceneManager::NameFromPath(SceneManager::GetScenePathByBuildIndex(1)), "Main");
    EXPECT_TRUE(SceneManager::CanLoad("Main"));
}

TEST_F(SceneManagerTest, ReplacingLoadBuildsTheDocumentAtTheNextFrame) {
    SceneManager::LoadScene("Boot");
    Step();
    Object* loader = Find("Loader");
    ASSERT_NE(loader, nullptr);
    // Without this call the replacing load would take the loader away together with Boot. With it,
    // the object belongs to the kept scene, which is checked at the end.
    DontDestroyOnLoad(loader);
    // Empties the log so that callbacks from loading Boot do not mix with the three expected from
    // Main.
    Calls().clear();

    SceneManager::LoadScene("Main");
    EXPECT_EQ(Find("Controller"), nullptr);  // not inside the call
    Step();
    Object* controller = Find("Controller");
    ASSERT_NE(controller, nullptr);
    Scene* main = controller->scene();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->name(), "Main");
    EXPECT_EQ(main->buildIndex(), 1);
    EXPECT_EQ(SceneManager::GetActiveScene(), main);
    EXPECT_EQ(controller->GetComponent<Recorder>()->target.get(), Find("AttachPoint"));
    EXPECT_EQ(Find("AttachPoint")->transform().localPosition(), Vec3(0, 1, 0));
    EXPECT_EQ(loader->scene(), SceneManager::KeptScene());
    // A single frame covers the load, the waking and the Start of the new scene.
    EXPECT_THAT(Calls(), ElementsAre("controller:Awake", "controller:OnEnable", "controller:Start"));
}

TEST_F(SceneManagerTest, BuiltInAssetsComeFromTheProgramAndAreFreedWhenUnused) {
    SceneManager::LoadScene("Boot");
    Step();
    auto* probe = Find("Loader")->GetComponent<Probe>();
    ASSERT_TRUE(probe->sprite);
    ASSERT_TRUE(probe->sprite->texture);
    EXPECT_EQ(probe->sprite->texture->width(), 3);
    EXPECT_EQ(probe->sprite->name, "images/logo.png");
    // A weak pointer watches the texture without keeping it alive; a shared one would make the
    // last check impossible. From the next load on, the probe pointer must not be used, because
    // its object goes away with Boot.
    std::weak_ptr<Texture> texture = probe->sprite->texture;
    SceneManager::LoadScene("Main");
    Step();
    EXPECT_FALSE(texture.expired());  // still cached for the next load
    // The sprite holds the texture, so the texture becomes unused only when the sprite has been
    // freed. The count of 2 shows that one call follows this chain to its end.
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 2u);  // the sprite, then its texture
    EXPECT_TRUE(texture.expired());
}

TEST_F(SceneManagerTest, AdditiveLoadAndUnloadLeaveTheOtherScenesAlone) {
    SceneManager::LoadScene("Main");
    Step();
    RegisterExtra();
    // Counted with Main loaded and Extra merely registered, so the same number must come back
    // after the unload.
    int before = ObjectCount();
    auto op = SceneManager::LoadSceneAsync("Extra", LoadSceneMode::Additive);
    EXPECT_FALSE(op->isDone());
    Step();
    ASSERT_TRUE(op->isDone());
    EXPECT_EQ(op->error(), "");
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    Object* product = Find("Product");
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(product->scene()->name(), "Extra");
    EXPECT_EQ(Find("Product/Part")->scene(), product->scene());  // a child belongs to its root's scene
    EXPECT_EQ(Find("Controller")->scene()->name(), "Main");
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Main");  // additive loads do not take over
    Steps(4);
    // The step that loaded the scene already ran one Update, and the four steps after it bring the
    // count to 5.
    EXPECT_EQ(product->GetComponent<Spinner>()->frames, 5);  // it runs from the frame that loaded it
    EXPECT_EQ(Spinner::s_alive, 1);

    Calls().clear();
    auto un = SceneManager::UnloadSceneAsync("Extra");
    Step();
    ASSERT_TRUE(un->isDone());
    EXPECT_EQ(un->error(), "");
    EXPECT_EQ(SceneManager::sceneCount(), 1);
    EXPECT_EQ(Find("Product"), nullptr);
    EXPECT_EQ(ObjectCount(), before);
    EXPECT_EQ(Spinner::s_alive, 0);  // freed, not just hidden
    // Unloading runs OnDisable before OnDestroy, as the log shows once the earlier callbacks have
    // been cleared.
    EXPECT_THAT(Calls(), ElementsAre("part:OnDisable", "part:OnDestroy"));
    EXPECT_NE(Find("Controller"), nullptr);

    // The source stays registered: the scene can be loaded again.
    SceneManager::LoadSceneAsync("Extra", LoadSceneMode::Additive);
    Step();
    EXPECT_NE(Find("Product"), nullptr);
}

TEST_F(SceneManagerTest, AnUnloadOfASceneThatAReplacingLoadRemovedEndsQuietly) {
    RegisterExtra();
    SceneManager::LoadScene("Main");
    SceneManager::LoadSceneAsync("Extra", LoadSceneMode::Additive);
    Step();
    ASSERT_NE(Find("Product"), nullptr);
    // A teardown: the replacing load asked for first, then the product's unload.
    auto load = SceneManager::LoadSceneAsync("Main", LoadSceneMode::Single);
    // Both requests wait for the same frame. The load goes first and removes Extra, so the unload
    // finds nothing left to do. It still ends without an error, because Extra was loaded when the
    // unload was asked for; the request further down is made with Extra already gone and does
    // fail.
    auto un = SceneManager::UnloadSceneAsync("Extra");
    Step();
    ASSERT_TRUE(un->isDone());
    EXPECT_EQ(un->error(), "") << "the scene is gone, as asked";
    EXPECT_FALSE(logs->HasSubstring("is not loaded"));
    EXPECT_EQ(Find("Product"), nullptr);
    EXPECT_NE(Find("Controller"), nullptr);
    // A scene that was never there is still an error.
    auto none = SceneManager::UnloadSceneAsync("Extra");
    Step();
    ASSERT_TRUE(none->isDone());
    EXPECT_EQ(none->error(), "scene 'Extra' is not loaded");
    EXPECT_TRUE(logs->Has(LogType::Error, "SceneManager.UnloadSceneAsync: scene 'Extra' is not loaded"));
}

TEST_F(SceneManagerTest, ABrokenDocumentLoadsNothingAndKeepsTheCurrentScenes) {
    SceneManager::LoadScene("Main");
    Step();
    Calls().clear();
    auto op = SceneManager::LoadSceneAsync("Broken", LoadSceneMode::Additive);
    Step();
    ASSERT_TRUE(op->isDone());
    // The message begins with the path of the document and then gives the place inside it. The
    // fault is in objects[1], so the object before it must not be left behind either.
    EXPECT_THAT(op->error(), HasSubstr("scenes/Broken.scene: objects[1].components[0] (Probe) field 'v3'"));
    EXPECT_EQ(SceneManager::GetSceneByName("Broken"), nullptr);
    EXPECT_EQ(Find("Half"), nullptr);
    EXPECT_TRUE(Calls().empty());
    EXPECT_NE(Find("Controller"), nullptr);
    EXPECT_TRUE(logs->HasSubstring("SceneManager: scene 'Broken' failed to load"));
}

}  // namespace
}  // namespace vistel::test
