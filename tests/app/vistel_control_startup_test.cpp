// The controller's start-up inside the real application: the start-up scene against a
// real TLS server, with "Main" loaded on top while the loader is still busy, so that
// the controller's waits for the loader and for the configuration are seen frame by
// frame; then the loader's own load of "Main" replaces it, and the new controller takes
// over with the class-wide state the first one left.

#include <gtest/gtest.h>

#include <vector>

#include "app/vistel_control.h"
#include "content/startup_fixture.h"
#include "content/vistel_asset_loader.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/store/prefs.h"

namespace vistel::test {
namespace {

class ControlStartup : public StartupTest {};

TEST_F(ControlStartup, TheControllerWaitsForTheLoaderAndItsConfigurationThenHandsOverToTheGrid) {
    Serve(Catalogue());
    Prefs::SetInt("FirstRunDone_k1", 1);  // no first-run screens: readiness loads "Main"
    Boot();
    ASSERT_TRUE(RunUntil([] { return VistelAssetLoader::Loading(); }));
    ASSERT_FALSE(VistelAssetLoader::ConfigReady());
    SceneManager::LoadSceneAsync("Main", LoadSceneMode::Additive);
    ASSERT_TRUE(RunUntil([] { return VistelControl::Instance() != nullptr; }));
    VistelControl* first = VistelControl::Instance();
    VistelControl::UseGroundPlane = false;

    struct Seen {
        bool loading, ready, listReady;
    };
    std::vector<Seen> frames;
    ASSERT_TRUE(RunUntil([&] {
        if (VistelControl::Instance() != first) return true;
        frames.push_back({VistelAssetLoader::Loading(), VistelAssetLoader::ConfigReady(), first->ListReady()});
        return false;
    }));
    // The first controller saw the loader busy, then a ready configuration, and handed
    // over only once both allowed it.
    size_t handOff = frames.size(), readyAt = frames.size();
    for (size_t i = 0; i < frames.size(); ++i) {
        if (readyAt == frames.size() && frames[i].ready && !frames[i].loading) readyAt = i;
        if (handOff == frames.size() && frames[i].listReady) handOff = i;
    }
    ASSERT_GT(readyAt, 0u) << "the loader was still busy when the controller started";
    EXPECT_TRUE(frames.front().loading);
    if (handOff < frames.size()) {
        EXPECT_GE(handOff, readyAt) << "no hand-off before the configuration was ready";
        EXPECT_LE(handOff, readyAt + 1) << "the look is once per frame";
    }
    for (size_t i = 0; i < readyAt; ++i) EXPECT_FALSE(frames[i].listReady) << "frame " << i;

    // The loader's readiness loaded "Main" in place of every scene: a new controller,
    // the class-wide state kept, the grid handed over at once since the configuration is ready.
    ASSERT_TRUE(RunUntil([] { return VistelControl::Instance() && VistelControl::Instance()->ListReady(); }));
    EXPECT_FALSE(logs->HasSubstring("second instance"));
    EXPECT_FALSE(VistelControl::UseGroundPlane);
    EXPECT_TRUE(VistelControl::Instance()->ListVisible());
    EXPECT_TRUE(VistelControl::Instance()->cameraInstance);
}

}  // namespace
}  // namespace vistel::test
