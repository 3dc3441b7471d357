#include "platform/device/application.h"

#include <fstream>
#include <sstream>

#include "platform/log/log.h"

namespace vistel {

namespace {
int g_graphicsMemory = 0;
std::function<void(const std::string&)> g_openUrl;
Event<>& LowMemory() {
    static Event<> e;
    return e;
}
}  // namespace

int SystemInfo::systemMemorySize() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    long long kb = 0;
    std::string unit;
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
void Application::ResetStatics() {
    g_openUrl = nullptr;
    LowMemory().Clear();
}

}  // namespace vistel
