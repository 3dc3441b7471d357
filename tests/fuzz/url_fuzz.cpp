// An address as the client takes it (from the asset list's paths, a redirect, a link):
// encoded for sending and checked, without a connection (the network is pinned offline).
#include "fuzz/fuzz_support.h"
#include "platform/device/network.h"
#include "platform/net/http_client.h"

using namespace vistel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool offline = (Network::SetReachability(NetworkReachability::NotReachable), true);
    (void)offline;
    const std::string_view text = fuzz::Input(data, size);
    const std::string encoded = EncodeUrlForSending(text);
    for (unsigned char c : encoded) fuzz::Require(c > 0x20 && c < 0x7f);
    HttpRequest request;
    request.url = std::string(text);
    HttpResult got = HttpClient::Get(std::move(request));
    fuzz::Require(!got && !got.response);
    return 0;
}
