// A link that opens the application: its query, the feature number, and the text logged.
#include "app/deep_link_query.h"
#include "fuzz/fuzz_support.h"

using namespace vistel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view url = fuzz::Input(data, size);
    const DeepLinkQuery query = DeepLinkQuery::Parse(url);
    fuzz::Require(query.hasQuery || query.params.empty());
    for (const auto& [key, value] : query.params) {
        // Strictly shorter, because the separators belong to the link too: "?a=b" has four
        // characters, its key and value two.
        fuzz::Require(key.size() + value.size() < url.size());
        (void)PrintableLinkText(key);
        (void)ParseLinkFeature(value);
    }
    (void)query.Find("product");
    // Find gives null when the key is absent.
    if (const std::string* feature = query.Find("feature")) (void)ParseLinkFeature(*feature);
    const std::string printable = PrintableLinkText(url);
    // Read as unsigned, since a byte from 0x80 up could be negative as plain char and fail the
    // comparison with 0x20.
    for (unsigned char c : printable) fuzz::Require(c >= 0x20 && c != 0x7f);
    return 0;
}
