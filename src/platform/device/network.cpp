/*
 * Answers reachability from three layers: a pinned value first, then a detected value less than a
 * second old, then a new scan of the interfaces. The state is a few atomics instead of a lock, so
 * callers on different threads never wait for each other here. ResetStatics removes the pin and
 * makes the next question scan again.
 */
#include "platform/device/network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>

namespace vistel {

namespace {
// -1: not pinned; otherwise the pinned enum value.
std::atomic<int> g_pinned{-1};
// What the machine had at the last look, and when (steady clock, ns; 0: never). Asking the
// kernel for every interface on each cache check of thousands of files would be wasteful.
std::atomic<int> g_detected{0};
std::atomic<int64_t> g_detectedAt{0};
constexpr int64_t kDetectEveryNs = 1'000'000'000;

int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

NetworkReachability Network::Detect() {
    ifaddrs* list = nullptr;
    // A failed query leaves no list to free and counts as no network; Reachability then caches
    // that answer like any other.
    if (::getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        // The kernel may list an interface without an address, and reading its family would
        // dereference null.
        if (!a->ifa_addr) continue;
        const int family = a->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        const unsigned flags = a->ifa_flags;
        if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK)) found = true;
    }
    ::freeifaddrs(list);
    // A desktop cannot tell a phone's data connection apart; any working interface is a local network.
    return found ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

NetworkReachability Network::Reachability() {
    const int pinned = g_pinned.load(std::memory_order_acquire);
    if (pinned >= 0) return static_cast<NetworkReachability>(pinned);
    const int64_t now = NowNs();
    const int64_t at = g_detectedAt.load(std::memory_order_acquire);
    // With a look at 5.0 s, a call at 5.4 s reuses its result and one at 6.0 s scans again.
    // Several threads that find the value stale together may each scan, and the last store stays.
    if (at != 0 && now - at < kDetectEveryNs) return static_cast<NetworkReachability>(g_detected.load(std::memory_order_relaxed));
    const NetworkReachability found = Detect();
    g_detected.store(static_cast<int>(found), std::memory_order_relaxed);
    // Stored after the value and with release, so a thread that reads this time with acquire also
    // sees the value that belongs to it, or a newer one.
    g_detectedAt.store(now, std::memory_order_release);
    return found;
}

void Network::SetReachability(std::optional<NetworkReachability> value) {
    // Enum values start at 0, so -1 cannot be mistaken for a pinned one.
    g_pinned.store(value ? static_cast<int>(*value) : -1, std::memory_order_release);
}

bool Network::IsForcedOffline() {
    // Looks at the pin alone: a machine that merely has no working interface is not forced
    // offline.
    return g_pinned.load(std::memory_order_acquire) == static_cast<int>(NetworkReachability::NotReachable);
}

std::optional<NetworkReachability> Network::Parse(std::string_view text) {
    if (text == "lan") return NetworkReachability::ReachableViaLocalAreaNetwork;
    if (text == "mobile") return NetworkReachability::ReachableViaCarrierDataNetwork;
    if (text == "offline") return NetworkReachability::NotReachable;
    return std::nullopt;
}

std::string_view Network::Name(NetworkReachability value) {
    switch (value) {
        case NetworkReachability::NotReachable: return "offline";
        case NetworkReachability::ReachableViaCarrierDataNetwork: return "mobile";
        case NetworkReachability::ReachableViaLocalAreaNetwork: return "lan";
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return "offline";
}

void Network::ResetStatics() {
    g_pinned.store(-1, std::memory_order_release);
    // Time 0 marks the detected value as absent, so the value itself needs no reset.
    g_detectedAt.store(0, std::memory_order_release);
}

}  // namespace vistel
