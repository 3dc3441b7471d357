/*
 * Turns PNG and JPEG bytes into RGBA pixels with the bottom row first, turns such pixels into a
 * texture, and encodes them back. The first bytes choose the decoder; each decoder then reads the
 * header, tests the size against the limits, and allocates the pixel buffer after that test.
 * Failures come back as error texts, prefixed with the format once a decoder or encoder is at
 * work. libpng is driven through its simplified png_image interface, TurboJPEG through a handle
 * that a small owner destroys on every way out.
 */
#include "platform/media/image_decode.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstring>
#include <limits>

namespace vistel {

namespace {

// The sides are tested one by one and then as a 64-bit product, which cannot wrap for two positive
// ints. With the default limits 16384 x 16384 passes both side tests but has 268,435,456 pixels,
// more than the 67,108,864 allowed, so it is refused; 8192 x 8192 is exactly at the limit and
// passes.
Result<void> CheckSize(int width, int height, const ImageLimits& limits) {
    if (width <= 0 || height <= 0) return Fail("image without pixels");
    if (width > limits.maxWidth || height > limits.maxHeight || uint64_t(width) * uint64_t(height) > limits.maxPixels)
        return Fail("image too large: " + std::to_string(width) + " x " + std::to_string(height));
    return Ok();
}

// Owns one TurboJPEG handle, so that the early returns in DecodeJpeg and EncodeJpeg release it.
// The handle may be null when the library could not make one; callers test h before using it.
struct TjHandle {
    tjhandle h;
    explicit TjHandle(tjhandle handle) : h(handle) {}
    ~TjHandle() {
        if (h) tjDestroy(h);
    }
};

// Copies the library's text into a string, because that text belongs to the handle and the handle
// is destroyed when the caller returns.
std::string TjError(tjhandle h) {
    const char* text = tjGetErrorStr2(h);
    return text && *text ? text : "unknown error";
}

}  // namespace

// Both tests check the length before they look at the bytes, so empty or very short input yields
// Unknown and is not read past its end.
ImageKind SniffImage(std::span<const uint8_t> bytes) {
    static constexpr uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return ImageKind::Png;
    if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return ImageKind::Jpeg;
    return ImageKind::Unknown;
}

Result<DecodedImage> DecodeImage(std::span<const uint8_t> bytes, const ImageLimits& limits) {
    switch (SniffImage(bytes)) {
        case ImageKind::Png: return DecodePng(bytes, limits);
        case ImageKind::Jpeg: return DecodeJpeg(bytes, limits);
        case ImageKind::Unknown: break;
    }
    // Reached just for Unknown; empty input gets its own text because it usually means a missing
    // file rather than a wrong format.
    return Fail(bytes.empty() ? "empty image data" : "not a PNG or JPEG image");
}

Result<DecodedImage> DecodeImage(std::string_view bytes, const ImageLimits& limits) {
    // Views the same memory as bytes without copying it, so the text must stay alive for the
    // duration of the call.
    return DecodeImage(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), limits);
}

Result<DecodedImage> DecodePng(std::span<const uint8_t> bytes, const ImageLimits& limits) {
    // Repeated here because callers can reach this function without going through DecodeImage.
    if (SniffImage(bytes) != ImageKind::Png) return Fail("not a PNG image");
    png_image image;
    // libpng expects a zeroed structure with the version set before the first call; leftover bytes
    // would be taken for its internal state pointer.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // libpng reports errors through the image (it recovers with its own jump internally).
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return Fail(std::string("PNG: ") + image.message);
    // libpng's sizes are unsigned 32-bit. Capping them at INT32_MAX before the cast keeps a huge
    // value positive: 3,000,000,000 becomes 2,147,483,647 and is judged as too large instead of
    // turning negative.
    if (auto ok = CheckSize(int(std::min<png_uint_32>(image.width, INT32_MAX)), int(std::min<png_uint_32>(image.height, INT32_MAX)), limits);
        !ok) {
        // The begin call has allocated reader state that the finish call would normally release,
        // so leaving between the two has to release it by hand.
        png_image_free(&image);
        return Fail("PNG: " + ok.error());
    }
    // Asks libpng to convert whatever the file holds (grey, palette, 16-bit) to four bytes per
    // pixel, which is what the buffer size below counts on.
    image.format = PNG_FORMAT_RGBA;
    DecodedImage out;
    out.width = int(image.width);
    out.height = int(image.height);
    // Widened to size_t before multiplying, so the byte count is not computed in int.
    out.rgba.resize(size_t(out.width) * size_t(out.height) * 4);
    // A negative stride stores the bottom row first.
    const png_int_32 stride = -png_int_32(out.width * 4);
    // The buffer is passed by its start even though the stride is negative; libpng itself begins
    // at the last row. No background is needed because alpha is kept, and no colour map because
    // the format is not a palette one.
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), stride, nullptr)) {
        std::string why = image.message;
        png_image_free(&image);
        return Fail("PNG: " + why);
    }
    return out;
}

Result<DecodedImage> DecodeJpeg(std::span<const uint8_t> bytes, const ImageLimits& limits) {
    if (SniffImage(bytes) != ImageKind::Jpeg) return Fail("not a JPEG image");
    // TurboJPEG takes the length as unsigned long, which is 32 bits wide on some platforms;
    // without this test the casts below could cut the length short.
    if (bytes.size() > std::numeric_limits<unsigned long>::max()) return Fail("JPEG: too large");
    TjHandle tj(tjInitDecompress());
    if (!tj.h) return Fail("JPEG: cannot start the decoder");
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    // Reads the header alone, so the size is known and can be refused before any pixels are
    // allocated.
    if (tjDecompressHeader3(tj.h, bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling, &colorspace) != 0)
        return Fail("JPEG: " + TjError(tj.h));
    if (auto ok = CheckSize(width, height, limits); !ok) return Fail("JPEG: " + ok.error());
    DecodedImage out;
    out.width = width;
    out.height = height;
    out.rgba.resize(size_t(width) * size_t(height) * 4);
    // Warnings (a truncated or damaged stream) fail too: a partial picture is not a picture.
    const int flags = TJFLAG_BOTTOMUP | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS;
    // Pitch 0 means rows packed at width * 4 bytes, matching the buffer exactly. JPEG has no
    // alpha, so the library fills it with 255. The scan limit makes a progressive file with an
    // excessive number of scans fail instead of keeping the decoder busy.
    if (tjDecompress2(tj.h, bytes.data(), static_cast<unsigned long>(bytes.size()), out.rgba.data(), width, 0, height, TJPF_RGBA,
                      flags) != 0)
        return Fail("JPEG: " + TjError(tj.h));
    return out;
}

// Copies the pixels into a new texture and then empties the source, so the two copies exist
// together just for the length of this call.
std::shared_ptr<Texture2D> MakeTexture(DecodedImage&& image, bool readable) {
    auto texture = Texture2D::Create(image.width, image.height);
    auto pixels = texture->mutablePixels();
    // If the buffer does not match the size, the copy is skipped and the texture stays at zeros,
    // that is, transparent black.
    if (pixels.size() == image.rgba.size()) std::memcpy(pixels.data(), image.rgba.data(), pixels.size());
    texture->readable = readable;
    // Swapping with an empty vector gives the memory back at once. The caller's object outlives
    // this call, and clear() would leave its capacity allocated.
    std::vector<uint8_t>().swap(image.rgba);
    return texture;
}

Result<std::vector<uint8_t>> EncodePng(const DecodedImage& image) {
    // The sign tests matter beside the product: -1 x -1 converted to size_t multiplies out to 1,
    // so four bytes of pixels would pass the first comparison. An empty 0 x 0 image would match as
    // well.
    if (image.rgba.size() != size_t(image.width) * size_t(image.height) * 4 || image.width <= 0 || image.height <= 0)
        return Fail("PNG: the pixels do not match the size");
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    const png_int_32 stride = -png_int_32(image.width * 4);
    png_alloc_size_t size = 0;
    // With no output memory libpng just reports the number of bytes needed in size; the second
    // call, with the same arguments, writes them.
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.rgba.data(), stride, nullptr))
        return Fail(std::string("PNG: ") + png.message);
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), stride, nullptr))
        return Fail(std::string("PNG: ") + png.message);
    // The second call stores the number of bytes it wrote in size, so the vector is cut to the
    // actual file.
    out.resize(size);
    return out;
}

Result<std::vector<uint8_t>> EncodeJpeg(const DecodedImage& image, int quality) {
    if (image.rgba.size() != size_t(image.width) * size_t(image.height) * 4 || image.width <= 0 || image.height <= 0)
        return Fail("JPEG: the pixels do not match the size");
    TjHandle tj(tjInitCompress());
    if (!tj.h) return Fail("JPEG: cannot start the encoder");
    // A null buffer with size 0 lets TurboJPEG allocate the output itself; such memory must go
    // back through tjFree, on failure too.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Alpha is not stored, since JPEG has none. 4:4:4 sampling keeps colour at full resolution,
    // and the bottom-up flag makes the file come out upright from rows stored bottom first.
    if (tjCompress2(tj.h, image.rgba.data(), image.width, 0, image.height, TJPF_RGBA, &buffer, &size, TJSAMP_444, quality,
                    TJFLAG_BOTTOMUP) != 0) {
        tjFree(buffer);
        return Fail("JPEG: " + TjError(tj.h));
    }
    std::vector<uint8_t> out(buffer, buffer + size);
    tjFree(buffer);
    return out;
}

}  // namespace vistel
