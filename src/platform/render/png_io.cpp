/*
 * Converts between RGBA images and PNG bytes in memory, with thin file wrappers on top. libpng
 * moves its data through the callbacks here: WriteToString appends to the output string,
 * ReadFromView advances a cursor over the input. Errors inside libpng store their text and jump
 * back to the setjmp point of the running function, which frees the libpng structs and returns a
 * failed Result. ReadPng and WritePng add file access and put their own context into the error
 * text.
 */
#include "platform/render/png_io.h"

#include <png.h>

#include <cstring>
#include <filesystem>

#include "platform/store/files.h"

namespace vistel {

namespace {

// libpng reports errors through longjmp; the handler keeps the text for the result.
void OnPngError(png_structp png, png_const_charp message) {
    // The text is copied before the jump, because this function must not return to libpng and the
    // message may not outlive the jump.
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    if (text) *text = message ? message : "libpng error";
    png_longjmp(png, 1);
}
void OnPngWarning(png_structp, png_const_charp) {}

void WriteToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void Flush(png_structp) {}

struct Reader {
    std::string_view bytes;
    size_t at = 0;
};
void ReadFromView(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    // at never passes the size, so the subtraction cannot wrap, whereas at + length could
    // overflow. With 100 bytes and at = 90, a request for 12 fails because only 10 are left.
    if (r->bytes.size() - r->at < length) png_error(png, "truncated data");
    std::memcpy(out, r->bytes.data() + r->at, length);
    r->at += length;
}

}  // namespace

Result<std::string> EncodePng(const RgbaImage& image) {
    // The factors are widened before multiplying: 50000 × 50000 would overflow an int. The exact
    // size match keeps the row pointers below inside the buffer.
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != size_t(image.width) * size_t(image.height) * 4)
        return Fail("EncodePng: the image has no pixels or the wrong number of them");
    // Objects with destructors are declared before setjmp, since a longjmp that skipped a
    // destructor would be undefined behaviour. Keep new strings and vectors up here too.
    std::string out, error;
    std::vector<png_bytep> rows(size_t(image.height));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        return Fail("EncodePng: out of memory");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Fail("EncodePng: " + error);
    }
    png_set_write_fn(png, &out, WriteToString, Flush);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 6);
    // libpng takes non-const row pointers but only reads the rows when writing, so the cast
    // changes nothing in the image.
    for (int y = 0; y < image.height; ++y)
        rows[size_t(y)] = const_cast<png_bytep>(image.pixels.data() + size_t(y) * size_t(image.width) * 4);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Result<RgbaImage> DecodePng(std::string_view bytes) {
    // The length is tested first so that the comparison cannot read past the end. The reader still
    // starts at 0, because png_read_info expects to read the signature itself.
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0)
        return Fail("DecodePng: not PNG data");
    std::string error;
    RgbaImage image;
    std::vector<png_bytep> rows;
    Reader reader{bytes, 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, OnPngError, OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return Fail("DecodePng: out of memory");
    }
    // Errors from any libpng call below land here, as do those raised by ReadFromView and the row
    // check.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Fail("DecodePng: " + error);
    }
    png_set_read_fn(png, &reader, ReadFromView);
    png_set_user_limits(png, 16384, 16384);
    png_read_info(png, info);
    // These steps bring every PNG kind to 8-bit RGBA: palettes, low-bit greys and transparency
    // chunks are expanded, 16-bit samples keep their high byte (0x12FF becomes 0x12), grey becomes
    // RGB and opaque alpha is added where none exists. They must be set before
    // png_read_update_info, which works out the resulting row size.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    image.width = int(png_get_image_width(png, info));
    image.height = int(png_get_image_height(png, info));
    // libpng writes whole rows through raw pointers, so a row longer than width × 4 would overrun
    // the buffer. A grey image 100 pixels wide must report 400 bytes by now.
    if (png_get_rowbytes(png, info) != size_t(image.width) * 4) png_error(png, "unexpected row layout");
    image.pixels.resize(size_t(image.width) * size_t(image.height) * 4);
    rows.resize(size_t(image.height));
    for (int y = 0; y < image.height; ++y) rows[size_t(y)] = image.pixels.data() + size_t(y) * size_t(image.width) * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return image;
}

Result<void> WritePng(const std::string& path, const RgbaImage& image) {
    auto bytes = EncodePng(image);
    if (!bytes) return Fail(bytes.error());
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare file name has no parent, and then there is no folder to make.
    if (!parent.empty()) {
        if (auto made = Files::MakeDirs(parent.string()); !made) return Fail("WritePng: " + made.error());
    }
    if (auto written = Files::WriteAtomic(path, *bytes); !written) return Fail("WritePng: " + written.error());
    return Ok();
}

Result<RgbaImage> ReadPng(const std::string& path) {
    auto bytes = Files::ReadAll(path);
    if (!bytes) return Fail("ReadPng: " + bytes.error());
    auto image = DecodePng(*bytes);
    if (!image) return Fail(image.error() + " (" + path + ")");
    return image;
}

}  // namespace vistel
