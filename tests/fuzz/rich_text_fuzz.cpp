// A label's text with rich-text markup (product texts come from the server).
#include "fuzz/fuzz_support.h"
#include "platform/ui/rich_text.h"

using namespace vistel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Input(data, size);
    const auto runs = RichText::Parse(text, 14, Color::White());
    size_t length = 0;
    for (const TextRun& run : runs) {
        fuzz::Require(run.size > 0);
        length += run.text.size();
    }
    fuzz::Require(length <= text.size());
    fuzz::Require(RichText::Strip(text).size() <= text.size());
    Color c;
    (void)RichText::ParseColor(text, c);
    return 0;
}
