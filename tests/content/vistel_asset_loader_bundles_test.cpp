// Scene archive versions: the list's operations, its place in the preferences, and the
// address a product's archive is fetched from.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "content/vistel_asset_bundle_info_list.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_password_modal.h"
#include "devserver/dev_server.h"
#include "platform/net/http_client.h"
#include "platform/scene/archive_cache.h"
#include "platform/store/prefs.h"
#include "support/log_capture.h"

namespace vistel::test {
namespace {

using ::testing::HasSubstr;

// The list under test is class-wide and mirrored in the preferences, so the constructor empties
// both. The destructor also resets the credentials, cache root and certificate file that the
// archive test sets, so that no later test inherits them.
class BundleVersionsTest : public ::testing::Test {
protected:
    BundleVersionsTest() : logs(LogCapture::Install()) {
        Prefs::DeleteAll();
        VistelAssetLoader::ResetStatics();
    }
    ~BundleVersionsTest() override {
        VistelAssetLoader::ResetStatics();
        VistelPasswordModal::ResetStatics();
        ArchiveCache::ResetStatics();
        HttpClient::ResetStatics();
        logs->Uninstall();
    }
    // Fetched anew on each use, so no test keeps a reference across ResetStatics.
    static VistelAssetBundleInfoList& List() { return VistelAssetLoader::VistelAssetBundleInfos(); }
    static std::string Stored() { return Prefs::GetString("vistelAssetBundleInfos"); }

    std::shared_ptr<LogCapture> logs;
};

TEST_F(BundleVersionsTest, NothingStoredMeansNothingDownloaded) {
    VistelAssetLoader::LoadVistelAssetBundleInfoList();
    EXPECT_TRUE(List().bundles.empty());
    // Version 0 is the default of an entry, so a lookup that finds nothing must not be taken for a
    // match with 0. The empty name is no exception.
    for (const char* name : {"prod", "prod.demo", ""}) EXPECT_FALSE(List().WasDownloaded(name, 0)) << name;
    // An empty stored text counts as no list, not as a parse failure, hence no exception in the
    // log below.
    Prefs::SetString("vistelAssetBundleInfos", "");
    VistelAssetLoader::LoadVistelAssetBundleInfoList();
    EXPECT_TRUE(List().bundles.empty());
    EXPECT_TRUE(logs->Texts(LogType::Exception).empty());
}

TEST_F(BundleVersionsTest, ANewVersionReplacesTheStoredOne) {
    Prefs::SetString("vistelAssetBundleInfos", R"({"bundles":[{"name":"prod","bundleVersion":3}]})");
    VistelAssetLoader::LoadVistelAssetBundleInfoList();
    EXPECT_TRUE(List().WasDownloaded("prod", 3));
    // Only an equal version counts as downloaded: with 3 stored, asking for 4 says no.
    EXPECT_FALSE(List().WasDownloaded("prod", 4));
    EXPECT_FALSE(List().WasDownloaded("other", 3));
    // The change reaches the preferences at once, without a separate save. The exact text also
    // pins the member order and that a new name is appended at the end.
    List().SetBundleVersion("prod", 4);
    EXPECT_EQ(Stored(), R"({"bundles":[{"name":"prod","bundleVersion":4}]})");
    EXPECT_TRUE(List().WasDownloaded("prod", 4));
    List().SetBundleVersion("other", 1);
    EXPECT_EQ(Stored(), R"({"bundles":[{"name":"prod","bundleVersion":4},{"name":"other","bundleVersion":1}]})");
}

TEST_F(BundleVersionsTest, DuplicateEntriesAreToleratedAndTheLastOneDecides) {
    Prefs::SetString("vistelAssetBundleInfos",
                     R"({"bundles":[{"name":"prod","bundleVersion":3},{"name":"x","bundleVersion":1},)"
                     R"({"name":"prod","bundleVersion":5}]})");
    VistelAssetLoader::LoadVistelAssetBundleInfoList();
    // Entries for "prod" hold 3 and then 5; a search that stopped at the first would answer the
    // other way round in both checks.
    EXPECT_TRUE(List().WasDownloaded("prod", 5));
    EXPECT_FALSE(List().WasDownloaded("prod", 3));
    List().SetBundleVersion("prod", 6);  // every entry of the name, none appended
    EXPECT_EQ(Stored(), R"({"bundles":[{"name":"prod","bundleVersion":6},{"name":"x","bundleVersion":1},)"
                        R"({"name":"prod","bundleVersion":6}]})");
}

TEST_F(BundleVersionsTest, AListThatDoesNotParseIsLoggedAndNothingOfItIsTaken) {
    // The second text breaks off before the closing "]}" although its one entry is complete, and
    // that entry must not be taken either. The third is valid JSON, but with an array at the top
    // instead of an object.
    for (const char* text : {"not json", R"({"bundles":[{"name":"a","bundleVersion":1})", R"(["bundles"])"}) {
        logs->Clear();
        // Empties the list in each round, so that an empty result comes from this load and not
        // from the one before.
        VistelAssetLoader::ResetStatics();
        Prefs::SetString("vistelAssetBundleInfos", text);
        VistelAssetLoader::LoadVistelAssetBundleInfoList();
        EXPECT_TRUE(List().bundles.empty()) << text;
        auto exceptions = logs->Texts(LogType::Exception);
        ASSERT_EQ(exceptions.size(), 1u) << text;
        EXPECT_THAT(exceptions[0], HasSubstr("VistelAssetLoader.LoadVistelAssetBundleInfoList: ")) << text;
    }
    // A member of the wrong type keeps its default; the rest of the list is taken.
    logs->Clear();
    VistelAssetLoader::ResetStatics();
    // A version is unsigned, so -1 does not fit. The entry "b" stays in the list with version 0,
    // and the log names the field by its zero-based position.
    Prefs::SetString("vistelAssetBundleInfos",
                     R"({"bundles":[{"name":"a","bundleVersion":1},{"name":"b","bundleVersion":-1}]})");
    VistelAssetLoader::LoadVistelAssetBundleInfoList();
    ASSERT_EQ(List().bundles.size(), 2u);
    EXPECT_TRUE(List().WasDownloaded("a", 1));
    EXPECT_EQ(List().bundles[1].bundleVersion, 0u);
    EXPECT_TRUE(logs->Texts(LogType::Exception).empty());
    EXPECT_TRUE(logs->HasSubstring("field 'bundles[1].bundleVersion'"));
}

TEST_F(BundleVersionsTest, TheListSurvivesARestart) {
    auto dir = std::filesystem::temp_directory_path() / ("vistel-bundles-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(Prefs::Open((dir / "prefs.db").string()));
    List().SetBundleVersion("prod.demo", 9);
    Prefs::Close();
    // Drops the list in memory, so the 9 found after loading can only have come from the reopened
    // file.
    VistelAssetLoader::ResetStatics();
    ASSERT_TRUE(Prefs::Open((dir / "prefs.db").string()));
    VistelAssetLoader::LoadVistelAssetBundleInfoList();
    EXPECT_TRUE(List().WasDownloaded("prod.demo", 9));
    Prefs::Close();
    std::filesystem::remove_all(dir);
}

TEST_F(BundleVersionsTest, TheArchiveOfADottedSceneIsRequestedExactlyAsBuilt) {
    // This host only serves to check the text of the address; nothing is requested from it. Dots
    // in the scene name become underscores, and the double slash after "2" belongs to the expected
    // address.
    VistelAssetLoader::SetContentHost("content.example:8443");
    EXPECT_EQ(VistelAssetLoader::SceneArchiveAddress("prod.demo.v2"),
              "https://content.example:8443/2//assetbundles/Android/prod_demo_v2");

    devserver::Options o;
    o.user = "anna";
    o.password = "pw";
    auto server = devserver::DevServer::Start(o);
    ASSERT_TRUE(server) << server.error();
    HttpClient::SetCaFile((*server)->CaFile());
    VistelAssetLoader::SetContentHost("127.0.0.1:" + std::to_string((*server)->port()));
    (*server)->Put("/2//assetbundles/Android/prod_demo", "not an archive");
    // The same pair the server was started with. It is set before the loader is told to use it for
    // archives.
    VistelPasswordModal::SetUser("anna");
    VistelPasswordModal::SetPass("pw");
    VistelAssetLoader::UseCredentialsForSceneArchives();
    auto dir = std::filesystem::temp_directory_path() / ("vistel-bundles-cache-" + std::to_string(::getpid()));
    ArchiveCache::SetRoot(dir.string());
    auto req = ArchiveCache::Fetch(VistelAssetLoader::SceneArchiveAddress("prod.demo"), 3);
    // The fetch proceeds without an engine or frames, so the test just polls, and the deadline
    // turns a hanging request into a failure instead of an endless wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!req->isDone() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(req->isDone());
    // An error about the content shows that connection, certificate, login and path all worked,
    // since each of those would have failed earlier.
    EXPECT_THAT(req->error(), HasSubstr("not a scene archive"));  // it got as far as the body
    // A first request without credentials may be recorded as refused, so only the one answered
    // with 200 is looked at. If none was, the flag stays false and the test fails. The target must
    // match with its double slash intact.
    bool sent = false;
    for (auto& r : (*server)->Requests())
        if (r.target == "/2//assetbundles/Android/prod_demo" && r.status == 200) sent = r.hadAuthorization;
    EXPECT_TRUE(sent);  // the challenge was answered with the user's credentials
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace vistel::test
