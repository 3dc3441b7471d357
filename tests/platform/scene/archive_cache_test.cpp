// The archive cache against a real TLS server on 127.0.0.1: download, offline serving
// with no request, what never enters the cache, credentials, progress, abandoning.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "archive_fixture.h"
#include "devserver/dev_server.h"
#include "platform/core/scene.h"
#include "platform/device/network.h"
#include "platform/net/http_client.h"
#include "platform/scene/archive_cache.h"
#include "platform/scene/resources.h"
#include "scene_test_components.h"
#include "support/engine_fixture.h"

namespace vistel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using devserver::DevServer;
using devserver::Reply;

// Drives the archive cache through whole downloads from a local development server and looks at
// the outcome from several sides: the request, the files on disk, the server's request count and
// the scenes that can be loaded. A test calls Serve first, which fills in the server and url that
// the rest depends on, then puts an archive on the server, fetches it by url and version, waits
// for the request to end and takes the opened archive from it. A table of broken replies runs
// through one shared test, which also checks that an older cached version survives.
constexpr const char* kScene = R"({"version": 1, "objects": [
    {"name": "Product", "components": [{"type": "Spinner"}, {"type": "Recorder", "fields": {"tag": "product"}}]}]})";

// The path as the application sends it: the endpoint ends with "/", then "/assetbundles/…".
constexpr const char* kPath = "/2//assetbundles/Android/prod_demo";

// Gives each test its own cache folder inside a temporary directory. The caches, client settings
// and registered components are static, so the destructor resets them to keep one test from
// reaching into the next; its body runs before the server and the directory members are destroyed.
class ArchiveCacheTest : public EngineTest {
protected:
    ArchiveCacheTest() {
        RegisterTestComponents();
        Calls().clear();
        ArchiveCache::SetRoot(data.path + "/archives");
    }
    ~ArchiveCacheTest() override {
        ArchiveCache::ResetStatics();
        HttpClient::ResetStatics();
        Network::ResetStatics();
        ComponentRegistry::ResetStatics();
    }

    // Until this has run, server is null and url is empty. A failed ASSERT leaves only this
    // helper, not the test that called it.
    void Serve(devserver::Options options = {}) {
        auto s = DevServer::Start(std::move(options));
        ASSERT_TRUE(s) << s.error();
        server = std::move(*s);
        // Makes the client accept the certificate of the local server, which no public authority
        // has signed.
        HttpClient::SetCaFile(server->CaFile());
        url = server->Url(kPath);
    }
    // The padding entry gives the body bulk: other tests cut 200 bytes off its end or stall it
    // after 2000, so it has to be longer than that.
    std::string Archive(const std::string& scene = kScene) {
        return ZipBytes(data.path, {{"scenes/prod.demo.scene", scene}, {"textures/pad.bin", std::string(5000, 'p'), true}});
    }
    // Waits for the download thread; the main thread only reads the request's state.
    void Wait(const std::shared_ptr<ArchiveRequest>& req) {
        // Ends the wait only; a failed download is done too, so callers still check ok().
        ASSERT_TRUE(WaitFor([&] { return req->isDone(); })) << "the download did not end";
    }
    // Every file left in the archive folder.
    std::vector<std::string> CacheFiles() {
        std::vector<std::string> out;
        for (auto& f : data.Files())
            if (f.rfind("archives/", 0) == 0) out.push_back(f.substr(f.rfind('/') + 1));
        return out;
    }

    TempDir data;
    std::unique_ptr<DevServer> server;
    std::string url;
};

TEST_F(ArchiveCacheTest, DownloadsOnceThenServesFromTheCacheWithNoRequest) {
    Serve();
    server->Put(kPath, Archive());
    auto req = ArchiveCache::Fetch(url, 3);
    EXPECT_FALSE(req->fromCache());
    Wait(req);
    ASSERT_TRUE(req->ok()) << req->error();
    EXPECT_EQ(req->status(), 200);
    EXPECT_EQ(req->progress(), 1.0f);
    EXPECT_TRUE(ArchiveCache::IsCached(url, 3));
    EXPECT_EQ(server->RequestCount(kPath), 1);
    EXPECT_THAT(CacheFiles(), ElementsAre("3.zip", "address.txt"));
    auto archive = req->Take();
    ASSERT_TRUE(archive) << archive.error();
    EXPECT_THAT((*archive)->ScenePaths(), ElementsAre("scenes/prod.demo.scene"));
    // Lets go of the open archive so that the next Take has to open the cached file instead of
    // handing back the one already loaded.
    ArchiveCache::ReleaseAll(false);

    // Offline: no network at all, and the server gone.
    server->Stop();
    Network::SetReachability(NetworkReachability::NotReachable);
    auto again = ArchiveCache::Fetch(url, 3);
    ASSERT_TRUE(again->isDone());  // at once, no thread
    EXPECT_TRUE(again->fromCache());
    ASSERT_TRUE(again->ok()) << again->error();
    auto taken = again->Take();
    ASSERT_TRUE(taken) << taken.error();
    // Still the one request of the first download, so the second fetch did not reach the server.
    EXPECT_EQ(server->RequestCount(kPath), 1);

    // The name is the entry's path without "scenes/" and ".scene"; the dot inside "prod.demo"
    // belongs to it.
    auto op = SceneManager::LoadSceneAsync("prod.demo", LoadSceneMode::Additive);
    Steps(2);
    ASSERT_TRUE(op->isDone());
    ASSERT_EQ(op->error(), "");
    ASSERT_NE(Find("Product"), nullptr);
    // Two frames were run and the Spinner counted both, so the scene was in place early enough in
    // the first one for its components to update.
    EXPECT_EQ(Find("Product")->GetComponent<Spinner>()->frames, 2);

    // A version not in the cache cannot be had offline.
    auto other = ArchiveCache::Fetch(url, 4);
    Wait(other);
    EXPECT_FALSE(other->ok());
    EXPECT_FALSE(ArchiveCache::IsCached(url, 4));
}

TEST_F(ArchiveCacheTest, TakingTheSameArchiveTwiceGivesTheOpenOne) {
    Serve();
    server->Put(kPath, Archive());
    auto first = ArchiveCache::Fetch(url, 1);
    Wait(first);
    auto a = first->Take();
    ASSERT_TRUE(a) << a.error();
    auto second = ArchiveCache::Fetch(url, 1);
    ASSERT_TRUE(second->isDone());
    auto b = second->Take();
    ASSERT_TRUE(b);
    // Compares the pointers: the second request gives the same archive object, not a second one
    // opened from the same file.
    EXPECT_EQ(a->get(), b->get());
    EXPECT_EQ(ArchiveCache::Loaded().size(), 1u);
}

TEST_F(ArchiveCacheTest, ANewVersionReplacesTheOldOneOnDiskAndWhenTaken) {
    Serve();
    server->Put(kPath, Archive());
    auto v1 = ArchiveCache::Fetch(url, 1);
    Wait(v1);
    auto a1 = v1->Take();
    ASSERT_TRUE(a1) << a1.error();
    SceneManager::LoadSceneAsync("prod.demo", LoadSceneMode::Additive);
    Step();
    ASSERT_NE(Find("Product"), nullptr);

    server->Put(kPath, Archive(R"({"version": 1, "objects": [{"name": "Product2"}]})"));
    auto v2 = ArchiveCache::Fetch(url, 2);
    Wait(v2);
    ASSERT_TRUE(v2->ok()) << v2->error();
    // The old file is gone once the new download is done, before the new archive is taken and
    // while the old one is still open.
    EXPECT_THAT(CacheFiles(), ElementsAre("2.zip", "address.txt"));
    auto a2 = v2->Take();
    ASSERT_TRUE(a2) << a2.error();
    // Taking version 2 is what releases version 1, since both come from the same address.
    EXPECT_TRUE((*a1)->released());
    EXPECT_NE(Find("Product"), nullptr);  // released without its objects
    SceneManager::LoadSceneAsync("prod.demo", LoadSceneMode::Additive);
    Step();
    // The scene name is unchanged, so finding the new object shows that the name now leads to the
    // new archive.
    EXPECT_NE(Find("Product2"), nullptr);
}

TEST_F(ArchiveCacheTest, UnloadingEverythingLeavesNoObjectSceneOrAssetBehind) {
    Serve();
    server->Put(kPath, ZipBytes(data.path, {{"scenes/prod.demo.scene", R"({"version": 1, "objects": [
        {"name": "Product", "components": [{"type": "Spinner"}, {"type": "Probe",
           "fields": {"mesh": {"$asset": "meshes/m.glb"}}}]}]})"},
                                           {"meshes/m.glb", TriangleGlb()}}));
    auto req = ArchiveCache::Fetch(url, 1);
    Wait(req);
    ASSERT_TRUE(req->Take());
    // Counted after Take but before the scene is loaded, so the comparison at the end covers
    // exactly what the scene brought in.
    int before = ObjectCount();
    SceneManager::LoadSceneAsync("prod.demo", LoadSceneMode::Additive);
    Step();
    ASSERT_NE(Find("Product"), nullptr);
    // A weak pointer, because a shared one held here would count as a reference and keep the mesh
    // from being freed.
    std::weak_ptr<Mesh> mesh = Find("Product")->GetComponent<Probe>()->mesh;
    ASSERT_FALSE(mesh.expired());

    // As the application tears a product down: the scene unload, every archive with
    // its objects, then what nothing references.
    auto un = SceneManager::UnloadSceneAsync("prod.demo");
    // Runs before the frame that completes the unload. The unload must still finish without an
    // error although the archive's objects are being removed as well.
    ArchiveCache::ReleaseAll(true);
    Resources::UnloadUnusedAssets();
    Step();
    EXPECT_TRUE(un->isDone());
    EXPECT_EQ(un->error(), "");
    EXPECT_EQ(SceneManager::GetSceneByName("prod.demo"), nullptr);
    EXPECT_EQ(ObjectCount(), before);
    EXPECT_EQ(Spinner::s_alive, 0);
    EXPECT_TRUE(ArchiveCache::Loaded().empty());
    EXPECT_TRUE(mesh.expired());
    EXPECT_FALSE(SceneManager::CanLoad("prod.demo"));
    EXPECT_TRUE(ArchiveCache::IsCached(url, 1));  // releasing keeps the cached file
}

// One way for a download to go wrong. serve sets up the server's reply and receives the bytes of a
// good archive to spoil; error is a part of the message the request must then report.
struct BadDownload {
    const char* label;
    std::function<void(DevServer&, const std::string& archive)> serve;
    const char* error;
};

void PrintTo(const BadDownload& b, std::ostream* os) { *os << b.label; }

class BadDownloadTest : public ArchiveCacheTest, public ::testing::WithParamInterface<BadDownload> {};

// A reply set with Always takes precedence over the good archive that the test has already put at
// the path. In the later cases Put supplies the body and the reply changes how it is sent.
const BadDownload kBadDownloads[] = {
    {"not_found", [](DevServer& s, const std::string&) { s.Always(kPath, Reply::Status(404)); }, "(404) Not Found"},
    {"server_error", [](DevServer& s, const std::string&) { s.Always(kPath, Reply::Status(503)); }, "(503)"},
    {"not_a_zip", [](DevServer& s, const std::string&) { s.Put(kPath, "<html>maintenance</html>"); },
     "not a scene archive: not a readable zip archive"},
    {"no_scenes",
     [](DevServer& s, const std::string&) { s.Put(kPath, ZipBytes(TempDir().path, {{"textures/a.png", "x"}})); },
     "no scenes/<name>.scene entry"},
    {"dot_dot_entry",
     [](DevServer& s, const std::string&) {
         // The unnamed TempDir lives until the end of this statement, long enough for ZipBytes to
         // work in its folder and return the bytes.
         s.Put(kPath, ZipBytes(TempDir().path, {{"scenes/a.scene", "{}"}, {"../../escape.txt", "x"}}));
     },
     "unsafe entry name '../../escape.txt'"},
    {"absolute_entry",
     [](DevServer& s, const std::string&) {
         s.Put(kPath, ZipBytes(TempDir().path, {{"scenes/a.scene", "{}"}, {"/tmp/escape.txt", "x"}}));
     },
     "unsafe entry name '/tmp/escape.txt'"},
    {"truncated_body",  // announced as short as it is: only the archive check can tell
     [](DevServer& s, const std::string& a) {
         s.Put(kPath, a);
         Reply r;
         r.truncateTo = a.size() - 200;
         s.Always(kPath, r);
     },
     "not a scene archive"},
    {"connection_dropped",
     [](DevServer& s, const std::string& a) {
         s.Put(kPath, a);
         Reply r;
         // Breaks off halfway, so the expected message comes from the transfer and not from the
         // archive check.
         r.dropAfter = a.size() / 2;
         s.Always(kPath, r);
     },
     "download of"},
    {"over_long_body",
     [](DevServer& s, const std::string& a) {
         s.Put(kPath, a);
         Reply r;
         // The archive itself is intact but has 100 bytes after it, and the expected message is
         // that of the archive check.
         r.extraBytes = 100;
         s.Always(kPath, r);
     },
     "not a scene archive"},
};

TEST_P(BadDownloadTest, NeverEntersTheCacheAndKeepsWhatWasThere) {
    Serve();
    server->Put(kPath, Archive());
    // A good version 6 goes in first, so that the failing version 7 has something it could wrongly
    // replace.
    auto good = ArchiveCache::Fetch(url, 6);
    Wait(good);
    ASSERT_TRUE(good->ok()) << good->error();

    GetParam().serve(*server, Archive());
    auto req = ArchiveCache::Fetch(url, 7);
    Wait(req);
    EXPECT_FALSE(req->ok());
    EXPECT_THAT(req->error(), HasSubstr(GetParam().error));
    EXPECT_FALSE(ArchiveCache::IsCached(url, 7));
    EXPECT_THAT(CacheFiles(), ElementsAre("6.zip", "address.txt"));  // no partial file, the old one kept
    auto taken = req->Take();
    EXPECT_FALSE(taken);
    // Version 6 was downloaded but not taken, so nothing has offered the scene yet, and the failed
    // Take must not do so either.
    EXPECT_FALSE(SceneManager::CanLoad("prod.demo"));
    auto old = ArchiveCache::Fetch(url, 6);
    // Done at once although the server still gives the bad reply, so the old version came from
    // disk.
    ASSERT_TRUE(old->isDone());
    EXPECT_TRUE(old->fromCache());
    EXPECT_TRUE(old->Take());
    // An entry "../../escape.txt" unpacked from the archives folder would land here, beside the
    // test's directory: data.path/archives/../../escape.txt is data.path/../escape.txt.
    EXPECT_EQ(std::filesystem::exists(data.path + "/../escape.txt"), false);
}

// The labels become parts of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BadDownloadTest, ::testing::ValuesIn(kBadDownloads),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(ArchiveCacheTest, AnswersTheChallengeWithTheGivenCredentials) {
    devserver::Options o;
    o.user = "anna";
    o.password = "geheim";
    Serve(o);
    server->Put(kPath, Archive());
    // No credentials source is set yet, so the server's refusal reaches the request as its status.
    auto refused = ArchiveCache::Fetch(url, 1);
    Wait(refused);
    EXPECT_FALSE(refused->ok());
    EXPECT_EQ(refused->status(), 401);

    ArchiveCache::SetCredentialsSource([] { return std::optional<HttpCredentials>(HttpCredentials{"anna", "geheim"}); });
    // The same url and version as the refused request, which shows that a refusal does not stand
    // in the way of a later attempt.
    auto allowed = ArchiveCache::Fetch(url, 1);
    Wait(allowed);
    ASSERT_TRUE(allowed->ok()) << allowed->error();
    EXPECT_THAT(allowed->error(), Not(HasSubstr("geheim")));
}

TEST_F(ArchiveCacheTest, ReportsProgressAndCanBeAbandonedMidway) {
    Serve();
    std::string archive = Archive();
    server->Put(kPath, archive);
    Reply stall;
    stall.stallAfter = 2000;
    server->Always(kPath, stall);
    auto req = ArchiveCache::Fetch(url, 5);
    // Once the server reports the stall it has sent its 2000 bytes and holds the rest, so the
    // checks below look at a transfer that is certainly unfinished.
    ASSERT_TRUE(server->WaitForStalls(1, std::chrono::seconds(20)));
    // For a body of 8000 bytes this would be 0.25. The exact comparison below depends on the
    // request arriving at the same float, so the rounding here matters.
    float share = float(2000.0 / double(archive.size()));
    ASSERT_TRUE(WaitFor([&] { return req->progress() >= share; }));
    EXPECT_FALSE(req->isDone());
    EXPECT_EQ(req->progress(), share);
    // Called while the server is still stalling, so it has to end the transfer itself and cannot
    // wait for more data.
    req->Dispose();  // returns once the thread has ended
    EXPECT_FALSE(ArchiveCache::IsCached(url, 5));
    // Neither a partial download nor the address file remains.
    EXPECT_THAT(CacheFiles(), ElementsAre());
    server->ReleaseStalls();
}

TEST_F(ArchiveCacheTest, ACachedFileThatNoLongerOpensIsFetchedAgain) {
    Serve();
    server->Put(kPath, Archive());
    // The fetch that would normally create this folder has not run, so the test makes it before
    // planting the unreadable file under the name of version 2.
    ASSERT_TRUE(Files::MakeDirs(std::filesystem::path(ArchiveCache::PathFor(url, 2)).parent_path().string()));
    ASSERT_TRUE(Files::WriteAtomic(ArchiveCache::PathFor(url, 2), "garbage"));
    auto req = ArchiveCache::Fetch(url, 2);
    // The bad file is noticed within Fetch itself, so the request already counts as a download
    // when it is returned.
    EXPECT_FALSE(req->fromCache());
    Wait(req);
    ASSERT_TRUE(req->ok()) << req->error();
    EXPECT_EQ(server->RequestCount(kPath), 1);
    EXPECT_TRUE(logs->HasSubstring("does not open"));
    EXPECT_TRUE(req->Take());
}

}  // namespace
}  // namespace vistel::test
