/*
 * Keeps the application's device-side state in file-level variables and passes host events on to
 * listeners or to the running engine. Links and low memory go through events, while pause, focus
 * and quit go straight to the Engine. Links that nobody has picked up are remembered, and Quit
 * reports those still waiting.
 */
#include "platform/device/application.h"

#include <fstream>
#include <sstream>
#include <utility>

#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace vistel {

namespace {
int g_graphicsMemory = 0;
std::function<void(const std::string&)> g_openUrl;
std::string g_launchUrl;
bool g_launchUrlRead = false;
std::string g_unheardLink;
bool g_paused = false;
// A static inside the function is built on first use, so static initialisers elsewhere can
// subscribe whatever their order.
Event<>& LowMemory() {
    static Event<> e;
    return e;
}
Event<const std::string&>& DeepLink() {
    static Event<const std::string&> e;
    return e;
}
Engine* RunningEngine(const char* operation) {
    Engine* e = Engine::TryGet();
    if (!e) Log::Error("Application.{0}: no engine is running", operation);
    return e;
}
}  // namespace

int SystemInfo::systemMemorySize() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    long long kb = 0;
    std::string unit;
    // Each pass reads a name, a number and a unit, such as "MemTotal: 8388608 kB", which gives
    // 8192 megabytes. An unreadable file ends the loop at once and gives 0.
    while (in >> key >> kb >> unit)
        if (key == "MemTotal:") return int(kb / 1024);
    return 0;
}

int SystemInfo::graphicsMemorySize() { return g_graphicsMemory > 0 ? g_graphicsMemory : systemMemorySize(); }
void SystemInfo::SetGraphicsMemorySize(int mb) { g_graphicsMemory = mb > 0 ? mb : 0; }
void SystemInfo::ResetStatics() { g_graphicsMemory = 0; }

void Application::OpenURL(const std::string& url) {
    if (g_openUrl) g_openUrl(url);
    else Log::Info("Application.OpenURL {0}", url);
}
void Application::SetOpenUrlHandler(std::function<void(const std::string&)> h) { g_openUrl = std::move(h); }
Event<>& Application::lowMemory() { return LowMemory(); }
Event<const std::string&>& Application::deepLinkActivated() { return DeepLink(); }

const std::string& Application::absoluteURL() {
    // Reading counts as handling, even when the link is empty; Quit uses this flag to decide
    // whether to warn.
    g_launchUrlRead = true;
    return g_launchUrl;
}

bool Application::isPaused() { return g_paused; }

void Application::SetLaunchURL(std::string url) {
    g_launchUrl = std::move(url);
    g_launchUrlRead = false;
}

// The exchange empties the stored link, so a second call returns nothing and Quit no longer
// reports it.
std::string Application::TakeUnheardDeepLink() { return std::exchange(g_unheardLink, std::string()); }

void Application::ActivateDeepLink(const std::string& url) {
    if (DeepLink().Empty()) {
        Log::Warning("Application: deep link kept until something listens for links: {0}", url);
        g_unheardLink = url;
        return;
    }
    DeepLink().Invoke(url);
}

void Application::NotifyLowMemory() {
    if (LowMemory().Empty()) {
        Log::Warning("Application: low-memory notification not handled (nothing listens for it yet)");
        return;
    }
    LowMemory().Invoke();
}

bool Application::Pause() {
    Engine* e = RunningEngine("Pause");
    if (!e || g_paused) return false;
    // Set before the engine is told, so components that ask isPaused() during the callbacks
    // already see the new state. Resume clears it first for the same reason.
    g_paused = true;
    e->ApplicationFocus(false);
    e->ApplicationPause(true);
    return true;
}

bool Application::Resume() {
    Engine* e = RunningEngine("Resume");
    if (!e || !g_paused) return false;
    g_paused = false;
    e->ApplicationPause(false);
    e->ApplicationFocus(true);
    return true;
}

void Application::Quit() {
    // Both link warnings come before the engine lookup, so they are logged even when no engine is
    // running.
    if (!g_launchUrl.empty() && !g_launchUrlRead)
        Log::Warning("Application: launch link not handled (nothing reads links yet): {0}", g_launchUrl);
    if (!g_unheardLink.empty())
        Log::Warning("Application: deep link not handled (nothing listened for links): {0}", g_unheardLink);
    if (Engine* e = RunningEngine("Quit")) e->ApplicationQuit();
}

void Application::ResetStatics() {
    g_openUrl = nullptr;
    g_launchUrl.clear();
    g_launchUrlRead = false;
    g_unheardLink.clear();
    g_paused = false;
    // Drops the listeners too, so none from an earlier run is called later.
    LowMemory().Clear();
    DeepLink().Clear();
}

}  // namespace vistel
