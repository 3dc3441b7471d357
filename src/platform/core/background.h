#pragma once
// Work that runs beside the frame loop (download threads, the analytics sender). The
// host's normal end runs frames until none is left (or a deadline passes), so that
// queued reports and half-done downloads get their chance to finish or to save what
// they have. Callable from any thread.

#include <atomic>

namespace vistel {

class BackgroundWork {
public:
    // Counts as running for its lifetime.
    class Scope {
    public:
        Scope() { s_running.fetch_add(1, std::memory_order_relaxed); }
        ~Scope() { s_running.fetch_sub(1, std::memory_order_release); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
    static int Running() { return s_running.load(std::memory_order_acquire); }

private:
    static inline std::atomic<int> s_running{0};
};

}  // namespace vistel
