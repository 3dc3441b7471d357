// The cached image: a picture of the asset list shown from the cache, fitted to its
// aspect ratio, kept transparent until it has arrived, downloaded on demand from a real
// server on 127.0.0.1 once the start-up downloads are done, and released again.
#include "content/vistel_ui_image.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "content/vistel_asset_loader.h"
#include "content/vistel_data_file.h"
#include "content/vistel_data_list.h"
#include "devserver/dev_server.h"
#include "platform/core/object.h"
#include "platform/device/network.h"
#include "platform/media/image_decode.h"
#include "platform/media/texture.h"
#include "platform/net/http_client.h"
#include "platform/store/files.h"
#include "platform/store/prefs.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "support/engine_fixture.h"

namespace vistel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A real PNG of w × h pixels.
std::string Png(int w, int h) {
    // Every byte, alpha included, is 0x80. The sizes are widened to size_t before multiplying, so
    // the length is not computed in int: 4 × 4 pixels give 64 bytes.
    DecodedImage img;
    img.width = w;
    img.height = h;
    img.rgba.assign(size_t(w) * size_t(h) * 4, 0x80);
    auto bytes = EncodePng(img);
    EXPECT_TRUE(bytes) << bytes.error();
    // GoogleTest's ASSERT macros need a void function, so a failed encode is recorded by EXPECT
    // above and the caller gets an empty string.
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The loader, downloads, HTTP client, network state and preferences are process-wide, so SetUp
// gives each test its own folder and an empty asset list, and TearDown puts the statics back.
// Tests list files with List, build the component with MakeImage, call Apply and step frames until
// the outcome shows.
class VistelUIImageTest : public test::EngineTest {
protected:
    void SetUp() override {
        std::random_device rd;
        // Two random numbers in the name keep test processes running side by side out of each
        // other's folders.
        dir = (fs::temp_directory_path() / ("vistel-uiimage-" + std::to_string(rd()) + std::to_string(rd()))).string();
        fs::create_directories(dir);
        ASSERT_TRUE(Prefs::Open(dir + "/prefs.db"));
        VistelAssetLoader::localCachePath = dir + "/";
        ASSERT_TRUE(Files::MakeDirs(VistelAssetLoader::LocalDataRoot()));
        Network::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
        VistelAssetLoader::Assets = std::make_shared<VistelDataList>();
        // Ready by default, so a load need not wait; tests about the waiting set this to false
        // before Apply.
        VistelAssetLoader::configReady = true;
    }
    void TearDown() override {
        // Downloads are stopped first, while the server and the statics they use still exist.
        // Preferences are closed before the folder holding prefs.db is removed.
        EXPECT_TRUE(VistelDataFile::AbortDownloads());
        server.reset();
        VistelDataFile::ResetStatics();
        VistelAssetLoader::ResetStatics();
        HttpClient::ResetStatics();
        Network::ResetStatics();
        Prefs::Close();
        // With an error code remove_all reports failure instead of throwing, so leftover files do
        // not fail a test.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // A listed file; with `cached` its copy and stamps are in the cache already.
    std::shared_ptr<VistelDataFile> List(const std::string& name, const std::string& content, bool cached = true) {
        auto f = std::make_shared<VistelDataFile>();
        f->filename = name;
        f->slug = "s-" + name;
        f->path = "img/" + name;
        f->size = uint32_t(content.size());
        // The two stamps are arbitrary but must be set before SavePrefs, which stores them for the
        // cache check.
        f->checksum = 77;
        f->updated_at = 88;
        if (cached) {
            EXPECT_TRUE(Files::WriteAtomic(f->LocalFilename(), content));
            f->SavePrefs();
        }
        VistelAssetLoader::Assets->assets.push_back(f);
        return f;
    }

    // An image 300 units wide (50 high as authored) with the given alpha.
    VistelUIImage* MakeImage(const std::string& filename, bool raw = false, float alpha = 0.75f) {
        // The object's name is part of the log lines the tests look for, such as "VistelUIImage
        // Pic ClearMemory".
        Object* o = Object::Create("Pic");
        auto* rt = o->AddComponent<RectTransform>();
        rt->SetSizeDelta(Vec2{300, 50});
        if (raw) o->AddComponent<RawImage>()->color.a = alpha;
        else o->AddComponent<Image>()->color.a = alpha;
        // Added after the graphic has its alpha, because the component records that value as
        // originalAlpha. Its filename is still empty at this point, so adding it starts no load;
        // the tests do that through Apply or by switching the object on.
        auto* c = o->AddComponent<VistelUIImage>();
        // The counter is shared by all images a test makes, and each finished load adds one,
        // whether or not it succeeded.
        c->OnImageReady.Add([this] { ++readyCalls; });
        c->filename = filename;
        return c;
    }

    // MakeImage adds exactly one of the two graphics, so when image is null rawImage is set.
    float Alpha(VistelUIImage* c) const { return c->image ? c->image->color.a : c->rawImage->color.a; }

    // Steps frames until cond holds; texture loads and downloads finish in real time.
    bool StepUntil(const std::function<bool()>& cond, std::chrono::milliseconds deadline = 20s) {
        // The condition is tested before the deadline and before any step, so one that already
        // holds returns true without advancing a frame. The short sleep leaves time for decoding
        // and network threads.
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!cond()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Step();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    std::string dir;
    // Set only by the download tests; stays null in the others.
    std::unique_ptr<devserver::DevServer> server;
    int readyCalls = 0;
};

TEST_F(VistelUIImageTest, CachedPictureFitsTheWidthKeepingItsAspect) {
    // Held back so that the transparent waiting state can be seen before anything loads.
    VistelAssetLoader::configReady = false;
    List("wide.png", Png(1000, 500));
    auto* c = MakeImage("wide.png");
    EXPECT_FLOAT_EQ(c->originalAlpha, 0.75f);
    c->Apply();
    EXPECT_EQ(Alpha(c), 0) << "transparent until the picture has arrived";
    Steps(3);
    EXPECT_FALSE(c->Ready()) << "waits for the configuration";

    VistelAssetLoader::configReady = true;
    ASSERT_TRUE(StepUntil([&] { return c->Ready(); }));
    ASSERT_TRUE(c->tex);
    EXPECT_EQ(c->tex->width(), 1000);
    EXPECT_EQ(c->tex->height(), 500);
    EXPECT_FALSE(c->tex->readable);
    ASSERT_TRUE(c->sprite);
    EXPECT_EQ(c->image->sprite, c->sprite);
    EXPECT_EQ(c->sprite->texture, c->tex);
    EXPECT_EQ(c->sprite->pivot, (Vec2{0, 0}));
    EXPECT_EQ(c->sprite->pixelsPerUnit, 1000);
    // The width stays and the height follows the picture: 300 × 500 / 1000 = 150, replacing the
    // authored 50.
    EXPECT_EQ(c->layoutSize, (Vec2{300, 150}));
    EXPECT_EQ(c->image->rectTransform()->rect().size(), (Vec2{300, 150}));
    EXPECT_FLOAT_EQ(Alpha(c), 0.75f);
    EXPECT_EQ(readyCalls, 1);
    // Memory is cleared before every load, so the line appears even though there was no earlier
    // picture.
    EXPECT_TRUE(logs->Has("VistelUIImage Pic ClearMemory"));
}

TEST_F(VistelUIImageTest, RawImageShowsTheTextureItself) {
    List("pic.png", Png(200, 100));
    auto* c = MakeImage("pic.png", /*raw=*/true);
    c->Apply();
    ASSERT_TRUE(StepUntil([&] { return c->Ready(); }));
    EXPECT_FALSE(c->image);
    // A raw image takes the texture directly, so no sprite is made; the fitting is the same, 300 ×
    // 100 / 200 = 150.
    EXPECT_FALSE(c->sprite);
    ASSERT_TRUE(c->tex);
    EXPECT_EQ(c->rawImage->texture, c->tex);
    EXPECT_EQ(c->rawImage->rectTransform()->rect().size(), (Vec2{300, 150}));
    EXPECT_FLOAT_EQ(Alpha(c), 0.75f);
}

TEST_F(VistelUIImageTest, WithoutResizeTheRectangleStays) {
    List("pic.png", Png(200, 100));
    auto* c = MakeImage("pic.png");
    c->resizeAfterLoad = false;
    c->Apply();
    ASSERT_TRUE(StepUntil([&] { return c->Ready(); }));
    EXPECT_EQ(c->image->rectTransform()->rect().size(), (Vec2{300, 50}));
    // layoutSize is written only by the resize, so it keeps its zero default here.
    EXPECT_EQ(c->layoutSize, (Vec2{0, 0}));
}

TEST_F(VistelUIImageTest, FileMissingFromTheListStaysTransparent) {
    // Another file is listed, so the lookup fails on the name and not because the list is empty.
    List("other.png", Png(4, 4));
    auto* c = MakeImage("nope.png");
    c->Apply();
    Steps(5);
    EXPECT_TRUE(logs->Has(LogType::Error, "VistelUIImage not found : nope.png"));
    EXPECT_EQ(Alpha(c), 0);
    EXPECT_FALSE(c->Ready());
    EXPECT_EQ(readyCalls, 0);
    // An unknown name ends the routine at once, unlike a failed download, which keeps it waiting.
    EXPECT_EQ(c->RunningRoutineCount(), 0u);
}

TEST_F(VistelUIImageTest, FailedLoadIsStillReadyAndStaysTransparent) {
    List("bad.png", std::string(300, 'x'));  // the right size, but no picture
    auto* c = MakeImage("bad.png");
    c->Apply();
    // Ready means that the attempt has ended, not that there is a picture; callers must check tex
    // as well.
    ASSERT_TRUE(StepUntil([&] { return c->Ready(); }));
    EXPECT_EQ(readyCalls, 1);
    EXPECT_EQ(Alpha(c), 0);
    EXPECT_FALSE(c->tex);
    EXPECT_FALSE(c->image->sprite);
    EXPECT_TRUE(logs->HasSubstring("VistelUIImage Pic load bad.png error "));
}

TEST_F(VistelUIImageTest, EmptyFilenameWaitsForNothing) {
    auto* c = MakeImage("");
    c->Apply();
    Steps(2);
    EXPECT_FLOAT_EQ(Alpha(c), 0.75f) << "nothing to wait for, so nothing hidden";
    EXPECT_FALSE(c->Ready());
    EXPECT_EQ(c->RunningRoutineCount(), 0u);
}

TEST_F(VistelUIImageTest, NewFilenameReleasesThePreviousTextureBeforeLoading) {
    List("a.png", Png(100, 100));
    List("b.png", Png(100, 50));
    auto* c = MakeImage("a.png");
    c->Apply();
    ASSERT_TRUE(StepUntil([&] { return c->Ready(); }));
    // Weak pointers watch the old picture without owning it; a shared_ptr here would keep it alive
    // and make the release check below fail.
    std::weak_ptr<Texture2D> first = c->tex;
    std::weak_ptr<Sprite> firstSprite = c->sprite;
    ASSERT_FALSE(first.expired());

    c->filename = "b.png";
    c->Apply();
    // Configuration ready, nothing loading and the file cached: the routine reaches the
    // load inside Apply, which releases the old picture before requesting the new one
    // (the new one may even have arrived already when the decoding thread was quick).
    EXPECT_TRUE(first.expired());
    EXPECT_TRUE(firstSprite.expired());

    // The old texture is known to be gone, so a non-null tex can only be the new one.
    ASSERT_TRUE(StepUntil([&] { return c->tex != nullptr; }));
    EXPECT_EQ(c->tex->height(), 50);
    // After a.png the rectangle is 300 × 300. Only its width counts for b.png: 300 × 50 / 100 =
    // 150.
    EXPECT_EQ(c->layoutSize, (Vec2{300, 150})) << "width as it was after the first resize";
    EXPECT_EQ(readyCalls, 2);
}

TEST_F(VistelUIImageTest, ApplyTwiceKeepsOneLoad) {
    // Keeps the first routine waiting, so the second Apply meets one that is still running.
    VistelAssetLoader::configReady = false;
    List("a.png", Png(10, 10));
    auto* c = MakeImage("a.png");
    c->Apply();
    c->Apply();
    EXPECT_EQ(c->RunningRoutineCount(), 1u);
    VistelAssetLoader::configReady = true;
    ASSERT_TRUE(StepUntil([&] { return c->Ready(); }));
    // Further frames give a second load, had one been started, the chance to raise the count.
    Steps(3);
    EXPECT_EQ(readyCalls, 1);
}

TEST_F(VistelUIImageTest, SwitchedOnAgainRestartsOnlyWhenNotReady) {
    VistelAssetLoader::configReady = false;
    List("a.png", Png(10, 10));
    auto* c = MakeImage("a.png");
    Object* o = c->gameObject();
    // Enabled with a file name: starts by itself.
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(c->RunningRoutineCount(), 1u);

    // Switched off while waiting for the configuration: the routine ends, and being
    // switched on again starts it afresh.
    o->SetActive(false);
    EXPECT_EQ(c->RunningRoutineCount(), 0u);
    VistelAssetLoader::configReady = true;
    // The configuration is ready now, but no routine is left to notice it while the object is off.
    Steps(2);
    EXPECT_FALSE(c->Ready());
    o->SetActive(true);
    ASSERT_TRUE(StepUntil([&] { return c->Ready(); }));
    // Holding the texture also keeps its address from being reused, so the pointer comparison
    // below proves that it is the same one.
    auto tex = c->tex;

    // Ready: switching off and on keeps the picture and loads nothing again.
    logs->Clear();
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_EQ(c->RunningRoutineCount(), 0u);
    Steps(3);
    EXPECT_EQ(c->tex, tex);
    EXPECT_FALSE(logs->HasSubstring("ClearMemory"));
    EXPECT_EQ(readyCalls, 1);
}

TEST_F(VistelUIImageTest, ApplyOnASwitchedOffImageLoadsWhenSwitchedOn) {
    List("a.png", Png(10, 10));
    List("b.png", Png(10, 20));
    auto* c = MakeImage("a.png");
    c->Apply();
    ASSERT_TRUE(StepUntil([&] { return c->Ready(); }));

    Object* o = c->gameObject();
    o->SetActive(false);
    c->filename = "b.png";
    c->Apply();
    EXPECT_TRUE(logs->Texts(LogType::Error).empty()) << "no routine refused on the switched-off object";
    o->SetActive(true);
    // Ready may still be true from a.png, so the height tells the pictures apart: 10 for a.png, 20
    // for b.png.
    ASSERT_TRUE(StepUntil([&] { return c->Ready() && c->tex && c->tex->height() == 20; }));
}

TEST_F(VistelUIImageTest, ReleasedWhenDestroyedAndWhenDisabledIfAsked) {
    List("a.png", Png(10, 10));
    auto* kept = MakeImage("a.png");
    // Both show the same file yet own separate textures: the checks below need one to be freed
    // while the other lives.
    auto* cleared = MakeImage("a.png");
    cleared->clearOnDisable = true;
    kept->Apply();
    cleared->Apply();
    ASSERT_TRUE(StepUntil([&] { return kept->Ready() && cleared->Ready(); }));
    std::weak_ptr<Texture2D> keptTex = kept->tex;
    std::weak_ptr<Texture2D> clearedTex = cleared->tex;

    kept->SetEnabled(false);
    cleared->SetEnabled(false);
    EXPECT_FALSE(keptTex.expired());
    EXPECT_TRUE(clearedTex.expired());
    // A released picture is loaded again when the image is enabled again.
    cleared->SetEnabled(true);
    ASSERT_TRUE(StepUntil([&] { return cleared->tex != nullptr; }));

    // Unlike disabling, whose effect is checked at once, destruction is checked after one more
    // frame.
    Destroy(kept->gameObject());
    Step();
    EXPECT_TRUE(keptTex.expired());
}

TEST_F(VistelUIImageTest, DownloadsOnDemandOnceTheStartUpDownloadsAreDone) {
    auto started = devserver::DevServer::Start({});
    ASSERT_TRUE(started) << started.error();
    server = std::move(*started);
    // Lets the client accept the test server's certificate; the port is known only once the server
    // has started.
    HttpClient::SetCaFile(server->CaFile());
    VistelAssetLoader::SetContentHost("127.0.0.1:" + std::to_string(server->port()));
    const std::string png = Png(1000, 500);
    auto file = List("remote.png", png, /*cached=*/false);
    // The served path is the "img/remote.png" that List builds, below "/2/".
    server->Put("/2/img/remote.png", png);

    VistelAssetLoader::loadingAssets = true;  // the start-up batch is still running
    auto* c = MakeImage("remote.png");
    c->Apply();
    Steps(4);
    EXPECT_FALSE(logs->HasSubstring("download remote.png START"));
    EXPECT_FALSE(file->IsLoading);

    VistelAssetLoader::loadingAssets = false;
    ASSERT_TRUE(StepUntil([&] { return c->Ready(); }));
    EXPECT_TRUE(logs->Has("VistelUIImage Pic download remote.png START"));
    EXPECT_TRUE(logs->Has("VistelUIImage Pic download remote.png DONE"));
    EXPECT_EQ(c->layoutSize, (Vec2{300, 150}));

    // The fresh copy's stamps are stored: the next cache check keeps it.
    file->IsCached = false;
    file->CheckCache();
    EXPECT_TRUE(file->IsCached);
    EXPECT_TRUE(logs->Has("CheckCache remote.png in cache"));
}

TEST_F(VistelUIImageTest, DownloadThatFailsForGoodKeepsWaiting) {
    auto started = devserver::DevServer::Start({});
    ASSERT_TRUE(started) << started.error();
    server = std::move(*started);
    HttpClient::SetCaFile(server->CaFile());
    VistelAssetLoader::SetContentHost("127.0.0.1:" + std::to_string(server->port()));
    auto file = List("gone.png", Png(4, 4), /*cached=*/false);
    server->Script("/2/img/gone.png", {devserver::Reply::Status(403)});

    auto* c = MakeImage("gone.png");
    c->Apply();
    // DONE is logged when the download ends, even with the 403, so it marks the moment after which
    // nothing more should arrive.
    ASSERT_TRUE(StepUntil([&] { return logs->Has("VistelUIImage Pic download gone.png DONE"); }));
    Steps(8);
    EXPECT_FALSE(c->Ready());
    // The routine stays alive without reporting ready, so the image remains hidden; TearDown runs
    // with it still waiting.
    EXPECT_EQ(c->RunningRoutineCount(), 1u);
    EXPECT_EQ(Alpha(c), 0);
    EXPECT_EQ(readyCalls, 0);
}

}  // namespace
}  // namespace vistel
