#pragma once
// Network reachability as the application sees it: none, mobile data or a local network.
//
// By default it is what the machine has (an interface other than loopback that is up and
// carries an address counts as a local network), looked up at most once a second. The host may pin it (--network): a pinned
// value wins, and the offline setting also makes every network request fail as it would
// without a network (the HTTP client asks IsForcedOffline before it connects).
// Callable from any thread.

#include <optional>
#include <string_view>

namespace vistel {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Network {
public:
    static NetworkReachability Reachability();
    static bool IsReachable() { return Reachability() != NetworkReachability::NotReachable; }

    // Pins the reachability; nullopt returns to what the machine has.
    static void SetReachability(std::optional<NetworkReachability> value);
    // True when pinned to NotReachable: requests then fail without touching the network.
    static bool IsForcedOffline();

    // "lan", "mobile", "offline" (the host's option values); nullopt for anything else.
    static std::optional<NetworkReachability> Parse(std::string_view text);
    static std::string_view Name(NetworkReachability value);

    // What the machine has, ignoring any pinned value.
    static NetworkReachability Detect();

    static void ResetStatics();
};

}  // namespace vistel
