// The controller's start-up inside the real application: the start-up scene against a
// real TLS server, with "Main" loaded on top while the loader is still busy, so that
// the controller's waits for the loader and for the configuration are seen frame by
// frame; then the loader's own load of "Main" replaces it, and the new controller takes
// over with the class-wide state the first one left.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/vistel_control.h"
#include "content/startup_fixture.h"
#include "content/vistel_asset_loader.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/store/prefs.h"

namespace vistel::test {
namespace {

class ControlStartup : public StartupTest {
protected:
    std::string Tail() const {
        auto t = logs->Texts();
        std::string out;
        for (size_t i = t.size() > 40 ? t.size() - 40 : 0; i < t.size(); ++i) out += t[i] + "\n";
        return out;
    }
};

TEST_F(ControlStartup, TheControllerWaitsForTheLoaderAndItsConfigurationThenHandsOverToTheGrid) {
    Serve(Catalogue());
    // One configuration document is held half-sent, so that the loader is busy for as long
    // as the test needs, however fast the other downloads run.
    const std::string held = "/2/p3/strings_p3.json";
    devserver::Reply stall;
    stall.stallAfter = 1;
    server->Script(held, {stall});
    Prefs::SetInt("FirstRunDone_k1", 1);  // no first-run screens: readiness loads "Main"
    Boot();
    ASSERT_TRUE(RunUntil([&] { return server->WaitForStalls(held, 1, std::chrono::milliseconds(0)); })) << Tail();
    ASSERT_TRUE(VistelAssetLoader::Loading());
    ASSERT_FALSE(VistelAssetLoader::ConfigReady());
    SceneManager::LoadSceneAsync("Main", LoadSceneMode::Additive);
    ASSERT_TRUE(RunUntil([] { return VistelControl::Instance() != nullptr; }));
    // A reference, not an address: the next controller may be allocated where this one was.
    Ref<VistelControl> first(VistelControl::Instance());
    VistelControl::UseGroundPlane = false;

    struct Seen {
        bool loading, ready, listReady;
    };
    std::vector<Seen> frames;
    auto look = [&] { frames.push_back({VistelAssetLoader::Loading(), VistelAssetLoader::ConfigReady(), first->ListReady()}); };
    constexpr size_t kHeldFrames = 10;
    while (frames.size() < kHeldFrames) {
        look();
        Frame();
    }
    server->ReleaseStalls(held);
    ASSERT_TRUE(RunUntil([&] {
        if (!first || VistelControl::Instance() != first.get()) return true;
        look();
        return false;
    })) << Tail();
    // The first controller saw the loader busy, then a ready configuration, and handed
    // over only once both allowed it.
    size_t handOff = frames.size(), readyAt = frames.size();
    for (size_t i = 0; i < frames.size(); ++i) {
        if (readyAt == frames.size() && frames[i].ready && !frames[i].loading) readyAt = i;
        if (handOff == frames.size() && frames[i].listReady) handOff = i;
    }
    ASSERT_GE(readyAt, kHeldFrames) << "ready while a configuration document was still on its way";
    for (size_t i = 0; i < kHeldFrames; ++i) EXPECT_TRUE(frames[i].loading) << "frame " << i;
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
