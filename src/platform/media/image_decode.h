#pragma once
// Decoding PNG (libpng) and JPEG (libjpeg-turbo) images into 8-bit RGBA pixels, rows bottom
// first as Texture2D keeps them.
//
// Input is untrusted (downloaded files): anything that is not a whole, valid image of a
// supported kind fails with an error text and allocates nothing beyond the limits below;
// nothing here throws, aborts or logs. Decoding is callable from any thread; making the
// texture (MakeTexture) is main-thread work like every texture operation.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"
#include "platform/media/texture.h"

namespace vistel {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, bottom row first
};

enum class ImageKind { Unknown, Png, Jpeg };

struct ImageLimits {
    // Larger images are refused before their pixels are allocated.
    int maxWidth = 16384;
    int maxHeight = 16384;
    uint64_t maxPixels = uint64_t(64) * 1024 * 1024;
};

// The kind told by the first bytes (the PNG signature, the JPEG start-of-image marker).
ImageKind SniffImage(std::span<const uint8_t> bytes);

Result<DecodedImage> DecodeImage(std::span<const uint8_t> bytes, const ImageLimits& limits = {});
// The same for bytes held in a text (as Files::ReadAll returns them).
Result<DecodedImage> DecodeImage(std::string_view bytes, const ImageLimits& limits = {});
Result<DecodedImage> DecodePng(std::span<const uint8_t> bytes, const ImageLimits& limits = {});
Result<DecodedImage> DecodeJpeg(std::span<const uint8_t> bytes, const ImageLimits& limits = {});

// A texture holding the image; `readable` false lets a renderer drop the pixels once
// uploaded. Main thread.
std::shared_ptr<Texture2D> MakeTexture(DecodedImage&& image, bool readable);

// Encoders, for tests and tools that need real image files (RGBA rows bottom first).
Result<std::vector<uint8_t>> EncodePng(const DecodedImage& image);
Result<std::vector<uint8_t>> EncodeJpeg(const DecodedImage& image, int quality = 90);

}  // namespace vistel
