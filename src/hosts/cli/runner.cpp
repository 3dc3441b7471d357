#include "hosts/cli/runner.h"

#include <atomic>
#include <optional>
#include <chrono>
#include <csignal>
#include <thread>

#include "analytics/countly_behaviour.h"
#include "app/application_statics.h"
#include "app/application_start.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_data_file.h"
#include "hosts/cli/answers.h"
#include "hosts/cli/report.h"
#include "hosts/cli/script.h"
#include "hosts/cli/script_runner.h"
#include "hosts/cli/stages.h"
#include "hosts/desktop/offscreen_host.h"
#include "hosts/desktop/window_host.h"
#include "platform/core/background.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/ar/ar_script.h"
#include "platform/device/application.h"
#include "platform/device/network.h"
#include "platform/input/screen.h"
#include "platform/log/log.h"
#include "platform/net/http_client.h"
#include "platform/store/files.h"
#include "platform/store/prefs.h"
#include "platform/store/settings.h"
#include "platform/ui/ui_system.h"

namespace vistel::cli {

namespace {

std::atomic<bool> g_stop{false};
extern "C" void OnStopSignal(int) { g_stop = true; }

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

void ApplySettings(const RunOptions& o) {
    if (!o.contentHost.empty()) Settings::Set("content-host", o.contentHost);
    if (!o.analyticsHost.empty()) Settings::Set("analytics-host", o.analyticsHost);
    if (!o.appKey.empty()) Settings::Set("app-key", o.appKey);
    if (!o.caFile.empty()) Settings::Set("ca-file", o.caFile);
    if (!o.dataDir.empty()) Settings::Set("data-dir", o.dataDir);
    if (!o.ar.empty()) Settings::Set("ar", o.ar);
}

// The script of --script, read and parsed; every bad line is logged. False: exit 2.
bool LoadScript(const std::string& file, std::optional<Script>& out) {
    auto text = Files::ReadAll(file);
    if (!text) {
        Log::Error("vistel: cannot read the script {0}: {1}", file, text.error());
        return false;
    }
    Script script = ParseScript(*text, file);
    if (!script.ok()) {
        for (const ScriptError& e : script.errors) Log::Error("vistel: {0}{1}", script.Where(e.line), e.message);
        Log::Error("vistel: the script {0} does not parse ({1} bad lines); nothing was run", file, script.errors.size());
        return false;
    }
    out = std::move(script);
    return true;
}

}  // namespace

int RunApplication(const RunOptions& options) {
    // What can be refused is refused before anything is created.
    std::optional<Script> script;
    if (!options.script.empty() && !LoadScript(options.script, script)) return kExitBadArguments;
    if (!options.until.empty() && !Stages::Known(options.until)) {
        Log::Error("vistel: unknown stage '{0}' (known: {1})", options.until, Stages::Names());
        return kExitBadArguments;
    }
    ApplySettings(options);
    std::string dataDir = Settings::Get("data-dir");
    if (dataDir.empty()) dataDir = Files::DataPath();
    Files::SetDataPath(dataDir);
    if (auto made = Files::MakeDirs(dataDir); !made) {
        Log::Error("vistel: {0}", made.error());
        return kExitFailure;
    }
    if (auto opened = Prefs::Open(Files::Join(dataDir, "prefs.db")); !opened) {
        Log::Error("vistel: {0}", opened.error());
        return kExitFailure;
    }
    if (!options.network.empty()) Network::SetReachability(Network::Parse(options.network));
    HttpClient::SetCaFile(Settings::Get("ca-file"));
    VistelAssetLoader::SetContentHost(Settings::Get("content-host"));

    AnswerDriver answers;
    if (std::string e = answers.Configure(options.answers); !e.empty()) {
        Log::Error("vistel: {0}", e);
        return kExitBadArguments;
    }

    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    int exitCode = kExitOk;
    {
        Engine engine;
        Screen::SetSize(options.width, options.height);
        std::unique_ptr<WindowHost> window;
        if (options.window) {
            WindowOptions wo;
            wo.width = options.width;
            wo.height = options.height;
            auto made = WindowHost::Create(wo);
            if (!made) {
                Log::Error("vistel: cannot open a window: {0}", made.error());
                return kExitFailure;
            }
            window = std::move(*made);
        } else {
            UiSystem::Install();  // a window host installs it with its drawing
        }
        // Pictures need a GL context; headless runs without them never touch GL.
        std::unique_ptr<OffscreenHost> pictures;
        const bool wantPictures = !window && (!options.screenshot.empty() || !options.screenshotsDir.empty() ||
                                              (script && script->HasScreenshots()));
        if (wantPictures) {
            auto made = OffscreenHost::Create();
            if (!made) {
                Log::Error("vistel: cannot draw pictures: {0}", made.error());
                return kExitFailure;
            }
            pictures = std::move(*made);
            if (!options.screenshotsDir.empty()) {
                if (auto folder = Files::MakeDirs(options.screenshotsDir); !folder) {
                    Log::Error("vistel: cannot draw pictures: {0}", folder.error());
                    return kExitFailure;
                }
            }
        }
        auto picture = [&](const std::string& path) {
            return window ? window->SavePng(path) : pictures->RenderPng(path, Screen::width(), Screen::height());
        };
        auto shoot = [&](const std::string& path) {
            Result<void> saved = picture(path);
            if (saved) Log::Info("vistel: picture {0}", path);
            else Log::Error("vistel: picture {0}: {1}", path, saved.error());
        };
        if (!options.link.empty()) {
            Application::SetLaunchURL(options.link);
            Log::Info("vistel: launched through the link {0}", options.link);
        }
        StartApplication(/*installUiSystems=*/false);
        if (!options.ar.empty() && !ArScript::HasHandler())
            Log::Warning("vistel: --ar {0}: the simulated AR session is not there yet", options.ar);

        const auto started = Clock::now();
        const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options.frameDt));
        auto next = started;
        bool reached = false;
        Clock::time_point reachedAt;
        Stages stages;
        if (!options.until.empty()) stages.Watch(options.until);
        if (!options.screenshotAt.empty()) stages.Watch(options.screenshotAt);
        std::unique_ptr<ScriptRunner> steps;
        if (script) steps = std::make_unique<ScriptRunner>(std::move(*script), ScriptRunner::Host{&stages, picture});
        bool shotTaken = false;
        // Pictures wait a few frames after their stage, so that buttons have finished their
        // colour transitions; the answers wait for the pictures.
        constexpr int kSettleFrames = 12;
        std::vector<std::pair<std::string, int>> pendingShots;
        for (;;) {
            if (window && !window->PumpEvents()) break;
            engine.RunFrame(options.frameDt);
            if (window) window->Present();
            for (const std::string& s : stages.Poll()) {
                Log::Info("vistel: stage {0} reached after {1} s", s, Since(started));
                if (!options.screenshotsDir.empty())
                    pendingShots.emplace_back(Files::Join(options.screenshotsDir, s + ".png"), kSettleFrames);
                if (!options.screenshot.empty() && s == options.screenshotAt) {
                    pendingShots.emplace_back(options.screenshot, kSettleFrames);
                    shotTaken = true;
                }
            }
            for (auto& [path, frames] : pendingShots)
                if (--frames == 0) shoot(path);
            std::erase_if(pendingShots, [](const auto& p) { return p.second <= 0; });
            if (steps && !reached && pendingShots.empty()) {
                steps->Poll();
                if (steps->Failed()) {
                    Log::Error("vistel: {0}", steps->Error());
                    exitCode = kExitFailure;
                    break;
                }
            }
            // A script's end counts as its stage.
            const bool done = steps ? steps->Done() : !options.until.empty() && stages.Reached(options.until);
            if (!reached && done) {
                reached = true;
                reachedAt = Clock::now();
            }
            if (reached && pendingShots.empty() && Since(reachedAt) >= options.linger) break;
            if (g_stop) break;
            if (options.timeout > 0 && !reached && Since(started) >= options.timeout) {
                if (steps)
                    Log::Error("vistel: time-out after {0} s at {1}", options.timeout, steps->Current());
                else
                    Log::Error("vistel: time-out after {0} s waiting for stage '{1}'", options.timeout, options.until);
                exitCode = kExitTimeout;
                break;
            }
            if (pendingShots.empty()) answers.Poll();
            next += frame;
            auto now = Clock::now();
            if (next > now) std::this_thread::sleep_until(next);
            else next = now;  // behind: do not try to catch up
        }

        if (!options.screenshot.empty() && !shotTaken) shoot(options.screenshot);

        steps.reset();
        // The normal end, as a phone delivers it (a script may have paused already).
        Application::Pause();
        const auto settleStart = Clock::now();
        auto busy = [] { return BackgroundWork::Running() > 0 || CountlyBehaviour::RunningSenders() > 0; };
        while (busy() && Since(settleStart) < 2.0) {
            engine.RunFrame(options.frameDt);
            std::this_thread::sleep_for(frame);
        }
        Application::Quit();
        auto totals = VistelDataFile::CompletedDownloads();
        Log::Info("vistel: downloaded {0} files, {1} bytes", totals.files, totals.bytes);
        Log::Info("vistel: {0}", AssetListReport());
        if (!VistelDataFile::AbortDownloads(std::chrono::seconds(5)))
            Log::Warning("vistel: downloads still running after 5 s");
        if (!VistelAssetLoader::WaitForBatchThreads(5000)) Log::Warning("vistel: download batches still running after 5 s");
    }
    // Every thread of the application ends before the process does.
    ResetApplicationStatics();
    Prefs::Close();
    return exitCode;
}

}  // namespace vistel::cli
