#pragma once
// Test helper: the application's real start-up scene against a real TLS server on
// 127.0.0.1 that serves a small catalogue from memory.
//
// Frames run on the engine's clock (1/60 s each); downloads run on real threads, so the
// helpers run frames until a condition holds, with a wall-clock deadline. Restart()
// starts the application again as a new process would: a fresh engine and class-wide
// state, the same data folder and preferences.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devserver/dev_server.h"
#include "platform/core/engine.h"
#include "support/log_capture.h"

namespace vistel::test {

struct ServedFile {
    std::string path;  // under /2/
    std::string bytes;
};

class StartupTest : public ::testing::Test {
public:
    // config_vistel.json (version, first-run key, products, languages DE and EN, a grid),
    // strings.json and each product's config_/strings_ files.
    static std::vector<ServedFile> Catalogue(std::vector<std::string> products = {"p1", "p2", "p3"},
                                             std::string version = "4.1.2", std::string firstRunKey = "k1");
    static std::string AssetList(const std::vector<ServedFile>& files);

protected:
    StartupTest();
    ~StartupTest() override;

    // Serves the files and their asset list.
    void Serve(const std::vector<ServedFile>& files);

    void Boot();
    void Restart();
    void StopServer();

    void Frame();
    // Frames until cond() holds; false once `seconds` of wall time have passed.
    bool RunUntil(const std::function<bool()>& cond, double seconds = 15);
    // Frames for at least this long of engine time (1/60 s each) and of wall time: what
    // needs frames gets them however slow the machine is, and the threads get the time.
    void RunFor(double seconds);
    // Taps the centre of the object and runs the frames that deliver the tap.
    void Tap(const Object* o);
    void Type(const std::string& utf8);

    std::filesystem::path dataDir;
    std::unique_ptr<devserver::DevServer> server;
    std::shared_ptr<LogCapture> logs;
    std::unique_ptr<Engine> engine;
};

}  // namespace vistel::test
