// The start against a content server that misbehaves: asset lists that do not read or
// hold values out of range, redirects that must not be followed, a trickled body, an
// oversized one, an empty one, names that would leave the cache. After a good start, the
// application keeps that state: the stored list serves when the server's does not read,
// a failed request asks again, nothing is stored from a bad answer, nothing is written
// outside the data folder, and no answer holds it beyond the low-speed limit.

#include <gtest/gtest.h>

#include <filesystem>

#include "content/startup_fixture.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "content/vistel_password_modal.h"
#include "platform/net/http_client.h"
#include "platform/store/prefs.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "ui/canvas_group_fade.h"

namespace vistel::test {
namespace {

namespace fs = std::filesystem;
using devserver::Reply;

constexpr const char* kList = "/2/AR_media_uploads.json";

bool Prompting() {
    auto* prompt = VistelPasswordModal::Instance();
    return VistelPasswordModal::IsBusy() && prompt && prompt->fade && prompt->fade->FullyShown();
}

enum class Outcome { StoredListServes, AsksAgain };

struct Hostile {
    const char* name;
    // The answer to the asset list; `other` is a second server on another port.
    std::function<Reply(devserver::DevServer& other)> reply;
    Outcome outcome;
};

Reply Body(std::string body) {
    Reply r;
    r.body = std::move(body);
    return r;
}

std::string ListWith(const std::string& member) {
    return R"({"assets":[{"filename":"config_vistel.json","slug":"c","path":"config_vistel.json",)" + member + "}]}";
}

const Hostile kHostile[] = {
    {"not_json", [](auto&) { return Body("<html>Service Unavailable</html>"); }, Outcome::StoredListServes},
    {"empty_body", [](auto&) { return Body(""); }, Outcome::StoredListServes},
    {"negative_size", [](auto&) { return Body(ListWith(R"("size":-1)")); }, Outcome::StoredListServes},
    {"size_beyond_32_bits", [](auto&) { return Body(ListWith(R"("size":1e12)")); }, Outcome::StoredListServes},
    {"fractional_size", [](auto&) { return Body(ListWith(R"("size":1.5)")); }, Outcome::StoredListServes},
    {"redirect_to_plain_http",
     [](auto& other) {
         Reply r = Reply::Status(302);
         r.headers = {{"Location", "http://127.0.0.1:" + std::to_string(other.port()) + kList}};
         r.body = R"({"assets":[]})";  // a readable list in the redirect's own body, never taken
         return r;
     },
     Outcome::AsksAgain},
    {"redirect_to_another_host_with_garbage",
     [](auto& other) {
         other.Put(kList, "\x1b[2J not a list");
         Reply r = Reply::Status(307);
         r.headers = {{"Location", "https://localhost:" + std::to_string(other.port()) + kList}};
         return r;
     },
     Outcome::StoredListServes},
    {"trickled_body",
     [](auto&) {
         Reply r = Body(std::string(100000, ' ') + "{}");  // 1000 s at this rate
         r.bodyPieceBytes = 50;
         r.bodyDelayMs = 500;
         return r;
     },
     Outcome::AsksAgain},
    {"oversized_body",
     [](auto&) { return Body("[" + std::string(VistelAssetLoader::kMaxAssetListBytes, ' ') + "]"); },
     Outcome::AsksAgain},
};

void PrintTo(const Hostile& h, std::ostream* os) { *os << h.name; }

class HostileServer : public StartupTest, public ::testing::WithParamInterface<Hostile> {
protected:
    HostileServer() {
        // A stalled server is cut off after one slow second, not after the usual thirty.
        HttpClient::SetLowSpeedLimit({.bytesPerSecond = 2000, .seconds = 1});
    }
    // A good start: the list stored, the configuration read.
    void GoodStart() {
        Serve(Catalogue({"p1"}));
        Boot();
        ASSERT_TRUE(RunUntil(VistelAssetLoader::ConfigReady));
        goodList = Prefs::GetString("config");
        ASSERT_FALSE(goodList.empty());
    }
    std::string goodList;
};

TEST_P(HostileServer, AfterAGoodStartTheApplicationKeepsItsState) {
    GoodStart();
    devserver::Options sameCa;
    sameCa.tlsDir = server->Tls().dir;
    auto other = devserver::DevServer::Start(sameCa);
    ASSERT_TRUE(other) << other.error();
    server->Always(kList, GetParam().reply(**other));
    Restart();

    if (GetParam().outcome == Outcome::StoredListServes) {
        ASSERT_TRUE(RunUntil(VistelAssetLoader::ConfigReady));
        EXPECT_TRUE(logs->Has(LogType::Warning, "VistelAssetLoader list unreadable, using the stored list"));
        EXPECT_EQ(VistelAssetLoader::Config()->GetString("p1.title", "?"), "Titel p1");
    } else {
        ASSERT_TRUE(RunUntil(Prompting)) << "a failed request asks again, within the low-speed limit";
        EXPECT_FALSE(VistelAssetLoader::ConfigReady());
    }
    EXPECT_EQ(Prefs::GetString("config"), goodList) << "nothing from a bad answer is stored";
    for (const auto& line : logs->Texts()) EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(Answers, HostileServer, ::testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a stored list, an asset list that does not read is a failure like any other:
// the prompt opens, and the next attempt after it goes on.
TEST_F(HostileServer, AFirstStartWithAnUnreadableListAsksAgainAndGoesOnWhenTheListIsGood) {
    Serve(Catalogue({"p1"}));
    server->Script(kList, {Body(ListWith(R"("size":-1)"))});
    Boot();
    ASSERT_TRUE(RunUntil(Prompting));
    EXPECT_FALSE(VistelAssetLoader::ConfigReady());
    EXPECT_FALSE(Prefs::HasKey("config"));
    Tap(Button::FindCalling("OnContinue")->gameObject());
    ASSERT_TRUE(RunUntil(VistelAssetLoader::ConfigReady));
    EXPECT_EQ(VistelAssetLoader::Config()->GetString("p1.title", "?"), "Titel p1");
}

// The stored list serves with a word on the loader screen; names in a list that would
// leave the cache folder write nothing outside the data folder.
TEST_F(HostileServer, TheFallbackIsShownAndUnsafeNamesWriteNothingOutside) {
    GoodStart();
    server->Always(kList, Body("not a list"));
    Restart();
    ASSERT_TRUE(RunUntil([&] { return logs->Has(LogType::Warning, "VistelAssetLoader list unreadable, using the stored list"); }));
    EXPECT_NE(VistelAssetLoader::Instance()->loaderSmallTextCenter->text.find("gespeicherten Inhalte"), std::string::npos);
    ASSERT_TRUE(RunUntil(VistelAssetLoader::ConfigReady));

    const fs::path outside = dataDir.parent_path() / "escaped.json";
    fs::remove(outside);
    std::vector<ServedFile> files = Catalogue({"p1"});
    files.push_back({"escaped.json", "{}"});
    Serve(files);
    std::string list = AssetList(files);
    for (const char* name : {"../escaped.json", "..", ".", "a\\\\b.json"}) {
        const std::string entry = R"({"filename":")" + std::string(name) +
                                  R"(","slug":"e","path":"escaped.json","size":2,"updated_at":1,"checksum":1})";
        list.insert(list.size() - 2, "," + entry);
    }
    server->ClearFaults();
    server->Put(kList, list);
    Restart();
    ASSERT_TRUE(RunUntil(VistelAssetLoader::ConfigReady));
    EXPECT_FALSE(fs::exists(outside));
    for (const auto& e : fs::recursive_directory_iterator(dataDir))
        EXPECT_EQ(e.path().string().rfind(dataDir.string(), 0), 0u) << e.path();
}

}  // namespace
}  // namespace vistel::test
