#pragma once
// PNG files of 8-bit RGBA pixels (libpng). Pixel rows here are top row first, as
// images are stored and as people read them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/result.h"

namespace vistel {

struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;  // width × height × 4, top row first
};

Result<std::string> EncodePng(const RgbaImage& image);
// Any PNG (palette, grey, 16-bit, with or without alpha) comes back as 8-bit RGBA.
// Damaged or truncated data fails cleanly; images over 16384 pixels a side are refused.
Result<RgbaImage> DecodePng(std::string_view bytes);

// Writes atomically (a temporary file next to `path`, then renamed into place),
// making the folder when it is missing.
Result<void> WritePng(const std::string& path, const RgbaImage& image);
Result<RgbaImage> ReadPng(const std::string& path);

}  // namespace vistel
