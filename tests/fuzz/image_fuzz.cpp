// A picture (PNG or JPEG) from the cache or an archive, decoded with the application's limits.
#include "fuzz/fuzz_support.h"
#include "platform/media/image_decode.h"

using namespace vistel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto image = DecodeImage(fuzz::Input(data, size));
    if (!image) return 0;
    fuzz::Require(image->width > 0 && image->height > 0 &&
                  image->rgba.size() == size_t(image->width) * size_t(image->height) * 4);
    return 0;
}
