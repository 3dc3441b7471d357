// The reachability seam: the host's option values, and a pinned value over what the machine has.
#include <gtest/gtest.h>

#include "platform/device/network.h"

namespace vistel {
namespace {

TEST(NetworkReachabilityTest, OptionValuesAndPinning) {
    const std::pair<const char*, std::optional<NetworkReachability>> options[] = {
        {"lan", NetworkReachability::ReachableViaLocalAreaNetwork},
        {"mobile", NetworkReachability::ReachableViaCarrierDataNetwork},
        {"offline", NetworkReachability::NotReachable},
        {"LAN", std::nullopt},
        {"", std::nullopt},
    };
    // Matching is case-sensitive, so "LAN" parses to no value, as does an empty string.
    for (auto& [text, value] : options) {
        EXPECT_EQ(Network::Parse(text), value) << text;
        // Name needs a real value, so the round trip runs only for the texts that parse.
        if (value) {
            EXPECT_EQ(Network::Name(*value), text);
        }
    }

    // The machine's own state is read first and used as the expected value, so the test holds with
    // or without a network.
    const NetworkReachability machine = Network::Detect();
    EXPECT_EQ(Network::Reachability(), machine);
    // Forced offline means pinned to NotReachable, so it must be false here even when the machine
    // has no network.
    EXPECT_FALSE(Network::IsForcedOffline());
    Network::SetReachability(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(Network::Reachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_TRUE(Network::IsReachable());
    EXPECT_FALSE(Network::IsForcedOffline());
    Network::SetReachability(NetworkReachability::NotReachable);
    EXPECT_FALSE(Network::IsReachable());
    EXPECT_TRUE(Network::IsForcedOffline());
    // An empty value removes the pin, and Reachability falls back to the detected state.
    Network::SetReachability(std::nullopt);
    EXPECT_EQ(Network::Reachability(), machine);
    EXPECT_FALSE(Network::IsForcedOffline());
}

}  // namespace
}  // namespace vistel
