// The tile's download ring against a real folder download: the application started
// against a real TLS server on 127.0.0.1 shows its grid in "Main"; when a product's
// content folder is fetched (as opening the product does), its tile's ring comes on,
// fills with the bytes that have arrived (held half-way by the server), is full at the
// end and goes off again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "app/vistel_control.h"
#include "content/startup_fixture.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_data_file.h"
#include "content/vistel_data_list.h"
#include "menu/ui_grid_control.h"
#include "menu/ui_grid_loaders.h"
#include "menu/ui_grid_panel.h"
#include "menu/ui_grid_panel_content.h"
#include "platform/core/object.h"
#include "platform/store/prefs.h"
#include "platform/ui/image.h"

namespace vistel::test {
namespace {

using namespace std::chrono_literals;

class GridDownload : public StartupTest {};

TEST_F(GridDownload, TheRingFollowsTheProductsFolderDownload) {
    auto files = Catalogue();
    // The download writes in pieces of 1 MiB: held after one and a half of them.
    const size_t clipSize = 3u << 20, heldAt = 3u << 19;
    files.push_back({"p1/media/clip.bin", std::string(clipSize, 'c')});
    files.push_back({"p2/media/other.bin", std::string(5000, 'o')});
    Serve(files);
    devserver::Reply held;
    held.stallAfter = heldAt;
    server->Script("/2/p1/media/clip.bin", {held});
    Prefs::SetInt("FirstRunDone_k1", 1);
    Boot();
    ASSERT_TRUE(RunUntil([] {
        auto* grid = UIGridControl::Instance();
        return grid && grid->FullyShown() && VistelControl::ProductButtons.count("p1");
    }));
    UIGridPanel* tile = VistelControl::ProductButtons["p1"].get();
    ASSERT_NE(tile, nullptr);
    UISimpleLoader* ring = tile->content->assetLoader.get();
    ASSERT_NE(ring, nullptr);
    EXPECT_FALSE(ring->gameObject()->activeSelf()) << "no download yet";

    // What the folder holds: its configuration and strings (on the device since start-up)
    // and the clip.
    uint64_t total = 0, onDevice = 0;
    for (auto& f : VistelAssetLoader::Assets->assets) {
        if (!f->InFolder("p1")) continue;
        total += f->size;
        if (f->filename != "clip.bin") onDevice += f->size;
    }
    ASSERT_EQ(total, onDevice + clipSize);

    VistelAssetLoader::Instance()->AssetLoadFolder("p1");
    ASSERT_TRUE(server->WaitForStalls(1, 10s));
    auto clip = VistelAssetLoader::Assets->GetDataFile("clip.bin");
    float last = 0, expected = 0;
    bool monotonic = true;
    ASSERT_TRUE(RunUntil([&] {
        const float fill = ring->image->fillAmount;
        monotonic = monotonic && fill >= last;
        last = fill;
        const uint64_t arrived = clip->DownloadedBytes();
        expected = std::min(1.0f, 1.1f * float(double(onDevice + arrived) / double(total)));
        return arrived >= (1u << 20) && ring->gameObject()->activeSelf() && std::abs(fill - expected) < 1e-4f;
    })) << "fill "
        << last << ", expected " << expected;
    EXPECT_LT(clip->DownloadedBytes(), clipSize) << "held part-way";
    const float held_fill = expected;
    EXPECT_LT(held_fill, 1.0f);
    EXPECT_TRUE(VistelAssetLoader::LoadingAssetsFolder());
    // The other tiles are not downloading.
    EXPECT_FALSE(VistelControl::ProductButtons["p2"]->content->assetLoader->gameObject()->activeSelf());

    server->ReleaseStalls();
    ASSERT_TRUE(RunUntil([&] {
        const float fill = ring->image->fillAmount;
        monotonic = monotonic && fill >= last;
        last = fill;
        return !VistelAssetLoader::LoadingAssetsFolder() && !ring->gameObject()->activeSelf();
    }));
    EXPECT_TRUE(monotonic) << "the ring never goes back";
    EXPECT_FLOAT_EQ(ring->image->fillAmount, 1) << "full when the folder has arrived";
    EXPECT_TRUE(VistelAssetLoader::Assets->GetDataFile("clip.bin")->IsCached);
    EXPECT_FALSE(VistelAssetLoader::Assets->GetDataFile("other.bin")->IsCached) << "only p1's folder";
}

}  // namespace
}  // namespace vistel::test
