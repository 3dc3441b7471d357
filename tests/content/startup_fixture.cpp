/*
 * Runs the real start-up scene inside a test process, against a local TLS server that answers from
 * memory. Catalogue builds the files, AssetList describes them in the JSON that the loader reads
 * first, and Serve puts both on the server, which has to happen before Boot if the start is to
 * find them. Boot and Restart create the engine, and every wait then goes through Frame, which
 * steps the engine and gives the download threads real time. Server, data folder and preferences
 * file outlive the engine, so a restarted application finds what the earlier run stored.
 */
#include "content/startup_fixture.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "app/application_statics.h"
#include "app/application_start.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_data_file.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/network.h"
#include "platform/input/input.h"
#include "platform/input/screen.h"
#include "platform/net/http_client.h"
#include "platform/scene/builtin_scenes.h"
#include "platform/scene/platform_components.h"
#include "platform/store/files.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui_pointer.h"
#include "platform/ui/ui_system.h"

namespace vistel::test {

namespace fs = std::filesystem;

namespace {

// Escapes only quotes and backslashes, so a"b becomes "a\"b". Control characters pass through
// unchanged and would make the JSON invalid; callers pass plain names and paths.
std::string Json(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

// Log capture comes first so that it covers the rest of the set-up. The process id in the folder
// name keeps test processes running side by side apart, and remove_all clears leftovers of an
// earlier process with the same id. The folder must exist before the preferences file is opened in
// it.
StartupTest::StartupTest() {
    logs = LogCapture::Install(/*echo=*/false);
    dataDir = fs::temp_directory_path() / ("vistel-startup-" + std::to_string(::getpid()));
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    Files::SetDataPath(dataDir.string());
    EXPECT_TRUE(Prefs::Open((dataDir / "prefs.db").string()));
    auto started = devserver::DevServer::Start({});
    EXPECT_TRUE(started) << started.error();
    server = std::move(*started);
    // The client has to know the test server's own certificate authority, or the TLS handshake
    // fails.
    HttpClient::SetCaFile(server->CaFile());
    VistelDataFile::SetRetryPauseMs(20);
    Network::SetReachability(NetworkReachability::ReachableViaLocalAreaNetwork);
}

StartupTest::~StartupTest() {
    // The engine goes first, while the class-wide state, server and preferences that its objects
    // may use still exist. Preferences are closed before their folder is removed, and the
    // error_code overload keeps a failed removal from throwing out of the destructor.
    engine.reset();
    ResetApplicationStatics();
    Network::ResetStatics();
    HttpClient::ResetStatics();
    server.reset();
    Prefs::Close();
    logs->Uninstall();
    std::error_code ec;
    fs::remove_all(dataDir, ec);
}

std::vector<ServedFile> StartupTest::Catalogue(std::vector<std::string> products, std::string version,
                                               std::string firstRunKey) {
    std::string list;
    for (auto& p : products) list += (list.empty() ? "" : ",") + Json(p);
    std::string panels;
    for (auto& p : products)
        panels += std::string(panels.empty() ? "" : ",") + R"({"type":0,"product":{"name":"Product )" + p +
                  R"(","scene":)" + Json(p) + R"(,"bundleVersionAndroid":1,"baseRadius":1}})";
    std::vector<ServedFile> files;
    files.push_back({"config_vistel.json",
                     R"({"version":)" + Json(version) + R"(,"firstrunkey":)" + Json(firstRunKey) +
                         R"(,"updateurl":"https://example.invalid/update","products":[)" + list +
                         R"(],"languages":["DE","EN"],"strings":[{"key":"shared","value":"aus config","valueEN":"from config"},)"
                         R"({"key":"app.usernameheadline","value":"Anmelden","valueEN":"Sign in"}],)"
                         R"("grid":{"columns":[{"panels":[)" + panels + R"(]}]}})"});
    files.push_back({"strings.json",
                     R"({"strings":[{"key":"shared","value":"aus strings"},{"key":"override","value":"aus strings.json"}]})"});
    for (auto& p : products) {
        files.push_back({p + "/config_" + p + ".json", R"({"specs":[{"name":")" + p + R"(.specs","specs":[]}]})"});
        files.push_back({p + "/strings_" + p + ".json",
                         R"({"strings":[{"key":"override","value":"aus )" + p + R"("},{"key":")" + p +
                             R"(.title","value":"Titel )" + p + R"("}]})"});
    }
    return files;
}

std::string StartupTest::AssetList(const std::vector<ServedFile>& files) {
    std::string out = R"({"assets":[)";
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& f = files[i];
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the
        // name.
        std::string name = f.path.substr(f.path.rfind('/') + 1);
        std::string slug = f.path;
        for (char& c : slug)
            if (c == '/' || c == '.') c = '-';
        // The low 32 bits of the hash, stable within one process. Since updated_at is always 1,
        // checksum and size are what show that a file's content changed.
        uint32_t checksum = uint32_t(std::hash<std::string>{}(f.bytes));
        out += std::string(i ? "," : "") + R"({"filename":)" + Json(name) + R"(,"slug":)" + Json(slug) +
               R"(,"path":)" + Json(f.path) + R"(,"size":)" + std::to_string(f.bytes.size()) +
               R"(,"updated_at":1,"mime_type":"application/json","checksum":)" + std::to_string(checksum) + "}";
    }
    // Tests insert further entries two characters before the end, so the text must close with
    // exactly "]}".
    return out + "]}";
}

// Takes nothing off the server: a file from an earlier call that is absent now only drops out of
// the list.
void StartupTest::Serve(const std::vector<ServedFile>& files) {
    for (auto& f : files) server->Put("/2/" + f.path, f.bytes);
    server->Put("/2/AR_media_uploads.json", AssetList(files));
}

void StartupTest::Boot() {
    // Set on every boot and before the application starts, because Restart resets the class-wide
    // state first and the first request must already go to this server.
    VistelAssetLoader::SetContentHost("127.0.0.1:" + std::to_string(server->port()));
    engine = std::make_unique<Engine>();
    Screen::SetSize(1080, 1920);
    StartApplication();
    Frame();
}

void StartupTest::Restart() {
    engine.reset();
    ResetApplicationStatics();
    Prefs::Close();
    ASSERT_TRUE(Prefs::Open((dataDir / "prefs.db").string()));
    VistelDataFile::SetRetryPauseMs(20);
    // Later log checks then see only lines of the new run.
    logs->Clear();
    Boot();
}

void StartupTest::StopServer() { server->Stop(); }

void StartupTest::Frame() {
    engine->RunFrame(1.0 / 60);
    // Give download threads a moment: they run in real time while frames are fake.
    std::this_thread::sleep_for(std::chrono::microseconds(500));
}

// The condition is tested before the deadline, so one that already holds runs no frame, and one
// that comes true in the last frame still counts.
bool StartupTest::RunUntil(const std::function<bool()>& cond, double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Frame();
    }
    return true;
}

void StartupTest::RunFor(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    const auto frames = static_cast<long>(std::ceil(seconds * 60));
    // Both limits must be met. RunFor(0.5) needs 30 frames, which may take far less than half a
    // second, so more frames follow until the wall time is up.
    for (long n = 0; n < frames || std::chrono::steady_clock::now() < until; ++n) Frame();
}

void StartupTest::Tap(const Object* o) {
    ASSERT_NE(o, nullptr);
    auto tapped = UiPointer::Tap(o);
    ASSERT_TRUE(tapped) << tapped.error();
    // The tap is spread over frames as simulated input; the extra frame afterwards lets the
    // application react to its last event.
    ASSERT_TRUE(RunUntil([] { return !Input::SimulationPending(); }));
    Frame();
}

void StartupTest::Type(const std::string& utf8) {
    Input::TypeText(utf8);
    Frame();
}

}  // namespace vistel::test
