#include "platform/core/main_thread.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

#include "platform/log/log.h"

namespace vistel::MainThread {

namespace {
// The main thread's id as a hash; 0: none set yet.
std::atomic<size_t> g_main{0};
size_t Here() {
    const size_t h = std::hash<std::thread::id>{}(std::this_thread::get_id());
    return h ? h : 1;
}
}  // namespace

void Set() { g_main = Here(); }

bool IsCurrent() {
    const size_t main = g_main.load();
    return main == 0 || main == Here();
}

void Check(const char* operation) {
    if (IsCurrent()) return;
    Log::Error("{0}: called off the main thread", operation);
    std::abort();
}

}  // namespace vistel::MainThread
