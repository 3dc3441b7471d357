#include "hosts/cli/runner.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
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

std::atomic<int> g_signal{0};
extern "C" void OnStopSignal(int signal) { g_signal = signal; }

// Set while the command says one of its own lines (Say).
thread_local bool t_saying = false;

// The log of a run: the whole of it to --log-file as well, and with --quiet only the
// command's own lines on to standard error.
class RunLogHandler final : public LogHandler {
public:
    RunLogHandler(std::shared_ptr<LogHandler> next, bool quiet, std::FILE* file)
        : m_next(std::move(next)), m_quiet(quiet), m_file(file) {}
    void Message(LogType type, const std::string& text) override {
        Keep(type, text);
        if (m_next && (!m_quiet || t_saying)) m_next->Message(type, text);
    }
    void Exception(const std::string& text) override {
        Keep(LogType::Exception, text);
        if (m_next && !m_quiet) m_next->Exception(text);
    }

private:
    void Keep(LogType type, const std::string& text) {
        if (!m_file) return;
        const std::string lines = LogLines(type, text);
        std::lock_guard lock(m_mutex);
        std::fwrite(lines.data(), 1, lines.size(), m_file);
        std::fflush(m_file);
    }
    std::shared_ptr<LogHandler> m_next;
    bool m_quiet;
    std::FILE* m_file;
    std::mutex m_mutex;
};

// Puts the run's log in place for the time of a run, and the one before it back after.
class RunLog {
public:
    RunLog() = default;
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;
    ~RunLog() {
        if (m_previous) Log::SetHandler(m_previous);
        if (m_file) std::fclose(m_file);
    }
    Result<void> Start(const RunOptions& o) {
        if (!o.logFile.empty()) {
            m_file = std::fopen(o.logFile.c_str(), "w");
            if (!m_file) return Fail("--log-file " + o.logFile + ": " + std::strerror(errno));
        }
        if (!o.quiet && !m_file) return Ok();
        m_previous = Log::Handler();
        Log::SetHandler(std::make_shared<RunLogHandler>(m_previous, o.quiet, m_file));
        return Ok();
    }

private:
    std::shared_ptr<LogHandler> m_previous;
    std::FILE* m_file = nullptr;
};

// The folder a file of an argument goes into exists (the current one for a bare name).
std::string FolderProblem(const std::string& option, const std::string& file) {
    const std::string folder = std::filesystem::path(file).parent_path().string();
    if (folder.empty() || Files::IsDirectory(folder)) return {};
    return option + " " + file + ": there is no folder " + folder;
}

// The files a run is given (a script, a CA file, a password file) are short documents.
constexpr uint64_t kArgumentFileLimit = uint64_t(4) << 20;

// A CA file that TLS can use: readable, with a certificate in it.
std::string CaFileProblem(const std::string& file) {
    if (file.empty()) return {};
    auto text = Files::ReadAll(file, kArgumentFileLimit);
    if (!text) return "cannot read the CA file " + file + ": " + text.error();
    if (text->find("-----BEGIN CERTIFICATE-----") == std::string::npos)
        return "the CA file " + file + " holds no certificate (PEM)";
    return {};
}

const char* SignalName(int signal) { return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal"; }

// Why the stage is not reached: the error that stands in the way of start-up and the
// screen that waits for a person, else how far the run got.
std::string WhyNotReached(const AnswerDriver& answers, const Stages& stages) {
    std::string why = VistelAssetLoader::StandingError();
    if (std::string waiting = answers.Unanswered(); !waiting.empty()) why += (why.empty() ? "" : "; ") + waiting;
    if (!why.empty()) return why;
    const std::string last = stages.Last();
    return last.empty() ? "no stage was reached" : "the last stage reached was '" + last + "'";
}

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
    auto text = Files::ReadAll(file, kArgumentFileLimit);
    if (!text) {
        Say(LogType::Error, "vistel: cannot read the script {0}: {1}", file, text.error());
        return false;
    }
    Script script = ParseScript(*text, file);
    if (!script.ok()) {
        for (const ScriptError& e : script.errors) Say(LogType::Error, "vistel: {0}{1}", script.Where(e.line), e.message);
        Say(LogType::Error, "vistel: the script {0} does not parse ({1} bad lines); nothing was run", file, script.errors.size());
        return false;
    }
    out = std::move(script);
    return true;
}

}  // namespace

void Say(LogType type, const std::string& text) {
    t_saying = true;
    Log::Write(type, text);
    t_saying = false;
}

int RunApplication(const RunOptions& options) {
    // What can be refused is refused before anything is created.
    std::optional<Script> script;
    if (!options.script.empty() && !LoadScript(options.script, script)) return kExitBadArguments;
    for (const std::string* stage : {&options.until, &options.screenshotAt}) {
        if (!stage->empty() && !Stages::Known(*stage)) {
            Say(LogType::Error, "vistel: unknown stage '{0}' (known: {1})", *stage, Stages::Names());
            return kExitBadArguments;
        }
    }
    ApplySettings(options);
    AnswerDriver answers;
    std::string refused = CaFileProblem(Settings::Get("ca-file"));
    if (refused.empty()) refused = answers.Configure(options.answers);
    if (refused.empty() && !options.screenshot.empty()) refused = FolderProblem("--screenshot", options.screenshot);
    if (refused.empty() && !options.logFile.empty()) refused = FolderProblem("--log-file", options.logFile);
    if (refused.empty() && options.window) {
        if (auto display = WindowHost::CheckDisplay(); !display) refused = "--window: " + display.error();
    }
    if (!refused.empty()) {
        Say(LogType::Error, "vistel: " + refused);
        return kExitBadArguments;
    }
    RunLog runLog;
    if (auto started = runLog.Start(options); !started) {
        Say(LogType::Error, "vistel: " + started.error());
        return kExitBadArguments;
    }

    std::string dataDir = Settings::Get("data-dir");
    if (dataDir.empty()) dataDir = Files::DataPath();
    Files::SetDataPath(dataDir);
    if (auto made = Files::MakeDirs(dataDir); !made) {
        Say(LogType::Error, "vistel: {0}", made.error());
        return kExitFailure;
    }
    if (auto opened = Prefs::Open(Files::Join(dataDir, "prefs.db")); !opened) {
        Say(LogType::Error, "vistel: {0}", opened.error());
        return kExitFailure;
    }
    if (!options.network.empty()) Network::SetReachability(Network::Parse(options.network));
    HttpClient::SetCaFile(Settings::Get("ca-file"));
    VistelAssetLoader::SetContentHost(Settings::Get("content-host"));


    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);

    int exitCode = kExitOk;
    // Why the run ended before its stage: its last line.
    std::string endLine;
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
                Say(LogType::Error, "vistel: cannot open a window: {0}", made.error());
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
                Say(LogType::Error, "vistel: cannot draw pictures: {0}", made.error());
                return kExitFailure;
            }
            pictures = std::move(*made);
            if (!options.screenshotsDir.empty()) {
                if (auto folder = Files::MakeDirs(options.screenshotsDir); !folder) {
                    Say(LogType::Error, "vistel: cannot draw pictures: {0}", folder.error());
                    return kExitFailure;
                }
            }
        }
        auto picture = [&](const std::string& path) {
            return window ? window->SavePng(path) : pictures->RenderPng(path, Screen::width(), Screen::height());
        };
        auto shoot = [&](const std::string& path) {
            Result<void> saved = picture(path);
            if (saved) Say(LogType::Log, "vistel: picture {0}", path);
            else Say(LogType::Error, "vistel: picture {0}: {1}", path, saved.error());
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
        const bool wantsStage = steps || !options.until.empty();
        // What the run waits for, and why it ended before: its last line.
        auto waitingFor = [&] { return steps ? steps->Current() : "stage '" + options.until + "'"; };
        // Pictures wait a few frames after their stage, so that buttons have finished their
        // colour transitions; the answers wait for the pictures.
        constexpr int kSettleFrames = 12;
        std::vector<std::pair<std::string, int>> pendingShots;
        for (;;) {
            if (window && !window->PumpEvents()) {
                if (wantsStage && !reached)
                    endLine = "the window was closed before " + waitingFor() + ": " + WhyNotReached(answers, stages);
                break;
            }
            engine.RunFrame(options.frameDt);
            if (window) window->Present();
            for (const std::string& s : stages.Poll()) {
                Say(LogType::Log, "vistel: stage {0} reached after {1} s", s, Since(started));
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
                    endLine = steps->Error();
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
            if (const int signal = g_signal.load()) {
                // Before the stage a signal is no success for the script that sent it.
                if (wantsStage && !reached) {
                    exitCode = kExitSignalBase + signal;
                    endLine = Format("stopped by {0} before {1} was reached: {2}", SignalName(signal), waitingFor(),
                                     WhyNotReached(answers, stages));
                }
                break;
            }
            if (options.timeout > 0 && !reached && Since(started) >= options.timeout) {
                endLine = steps ? Format("time-out after {0} s at {1}", options.timeout, steps->Current())
                                : Format("time-out after {0} s waiting for stage '{1}'", options.timeout, options.until);
                endLine += ": " + WhyNotReached(answers, stages);
                exitCode = kExitTimeout;
                break;
            }
            // Nobody is there to help a headless run: it ends once its stage cannot be
            // reached without a person.
            if (!window && !steps && wantsStage && !reached && pendingShots.empty() &&
                (VistelAssetLoader::StandingErrorIsFinal() || !answers.Unanswered().empty())) {
                endLine = "stage '" + options.until + "' cannot be reached: " + WhyNotReached(answers, stages);
                exitCode = kExitFailure;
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
        Say(LogType::Log, "vistel: downloaded {0} files, {1} bytes", totals.files, totals.bytes);
        Say(LogType::Log, "vistel: " + AssetListReport());
        // The batches first, so that none starts a download after the others have ended.
        if (!VistelAssetLoader::EndBatchThreads(5000)) Log::Warning("vistel: download batches still running after 5 s");
        if (!VistelDataFile::AbortDownloads(std::chrono::seconds(5)))
            Log::Warning("vistel: downloads still running after 5 s");
    }
    // Every thread of the application ends before the process does.
    ResetApplicationStatics();
    Prefs::Close();
    if (!endLine.empty()) Say(LogType::Error, "vistel: " + endLine);
    return exitCode;
}

}  // namespace vistel::cli
