// The analytics buffer file as the next session loads it: its entries, each made into the
// address it is sent to (checked by the client without a connection) and the text logged.
#include "analytics/countly_behaviour.h"
#include "fuzz/fuzz_support.h"
#include "platform/device/network.h"
#include "platform/net/http_client.h"

using namespace vistel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool offline = (Network::SetReachability(NetworkReachability::NotReachable), true);
    (void)offline;
    for (const std::string& entry : CountlyBehaviour::BufferEntries(fuzz::Input(data, size))) {
        fuzz::Require(!entry.empty() && entry.find('\n') == std::string::npos);
        const std::string address = CountlyBehaviour::AddressFor(entry);
        (void)CountlyBehaviour::Redact(address);
        HttpRequest request;
        request.url = address;
        HttpResult got = HttpClient::Get(std::move(request));
        fuzz::Require(!got);
    }
    return 0;
}
