// A response head as the client reads it: its lines one by one, the announced length,
// and the "x-error" code and text that downloads act on and log.
#include "content/vistel_data_file.h"
#include "fuzz/fuzz_support.h"
#include "platform/net/http_client.h"

using namespace vistel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view rest = fuzz::Input(data, size);
    while (!rest.empty()) {
        const size_t nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl == std::string_view::npos ? rest.size() : nl + 1);
        rest.remove_prefix(line.size());
        const HttpHeadLine head = ParseHttpHeadLine(line);
        fuzz::Require(head.status >= 0 && head.status <= 999);
        if (head.kind != HttpHeadLine::Kind::Field) continue;
        (void)ParseContentLength(head.value);
        (void)VistelDataFile::ParseApiXError(head.value);
        (void)LogSafe(head.value);
    }
    return 0;
}
