// A strings or product configuration file: read and written back.
#include "content/vistel_strings.h"
#include "fuzz/fuzz_support.h"
#include "platform/json/json_reader.h"
#include "platform/json/json_record_writer.h"

using namespace vistel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Input(data, size);
    auto read = ReadJson<VistelStrings>(text);
    if (!read) return 0;
    (void)WriteJson(*read, false);
    return 0;
}
