// A stored cache stamp (Base64 of four bytes); whatever it decodes to is written back
// as the same value.
#include "content/vistel_data_file.h"
#include "fuzz/fuzz_support.h"
#include "platform/store/files.h"

using namespace vistel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto value = VistelDataFile::DecodeUint(fuzz::Input(data, size));
    if (!value) return 0;
    const uint32_t v = *value;
    const char bytes[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char(v >> 24)};
    fuzz::Require(VistelDataFile::DecodeUint(Base64Encode(std::string_view(bytes, 4))) == value);
    return 0;
}
