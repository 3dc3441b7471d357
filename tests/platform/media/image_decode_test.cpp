// PNG and JPEG decoding: orientation and colours against images made straight with the
// libraries (top row first), and untrusted input that must fail cleanly.
#include "platform/media/image_decode.h"

#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>
#include <zlib.h>

#include <cstring>
#include <random>

namespace vistel {
namespace {

// A w x h image whose top half is red and bottom half blue, with a green pixel at the top
// left, as the libraries store it: top row first.
std::vector<uint8_t> TopDownPixels(int w, int h) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // Rows count from the top here, so the small y values are the red half.
            const bool top = y < h / 2;
            p[0] = top ? 255 : 0;
            p[1] = 0;
            p[2] = top ? 0 : 255;
            // Alpha varies with the column, from 200 to 249, so a decoder that drops or swaps it
            // is noticed: column 9 has 209.
            p[3] = uint8_t(200 + x % 50);
        }
    // The marker sits in one corner only, so a picture flipped in either direction puts it in the
    // wrong place.
    px[0] = 0, px[1] = 255, px[2] = 0, px[3] = 255;
    return px;
}

std::vector<uint8_t> LibPng(int w, int h) {
    auto px = TopDownPixels(w, h);
    png_image img;
    // libpng requires the control structure to be zeroed, with the version set, before its first
    // use.
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(w);
    img.height = png_uint_32(h);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // Called without a buffer, libpng only reports the number of bytes needed; the second call
    // then writes into a buffer of that size. The stride is w * 4 because a pixel has four
    // one-byte channels.
    EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, px.data(), w * 4, nullptr));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, px.data(), w * 4, nullptr));
    // The second call stores the number of bytes it wrote in size, so the vector ends exactly
    // where the file does.
    out.resize(size);
    return out;
}

std::vector<uint8_t> LibJpeg(int w, int h) {
    auto px = TopDownPixels(w, h);
    tjhandle tj = tjInitCompress();
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // 4:4:4 keeps the colour at full resolution, so the single green pixel is not averaged with
    // its red neighbours before compression. The pitch 0 means tightly packed rows, and with no
    // flags set the top row comes first.
    EXPECT_EQ(tjCompress2(tj, px.data(), w, 0, h, TJPF_RGBA, &buf, &size, TJSAMP_444, 95, 0), 0);
    std::vector<uint8_t> out(buf, buf + size);
    // TurboJPEG allocated this buffer, so it goes back through tjFree, after the bytes have been
    // copied out.
    tjFree(buf);
    tjDestroy(tj);
    return out;
}

// The pixel at (x, y) counted from the bottom left, as Texture2D keeps them.
const uint8_t* At(const DecodedImage& img, int x, int y) { return &img.rgba[(size_t(y) * size_t(img.width) + size_t(x)) * 4]; }

// Compares the colours alone; alpha is checked by the caller, as the two formats differ there.
void ExpectNear(const uint8_t* p, int r, int g, int b, int tolerance) {
    EXPECT_NEAR(p[0], r, tolerance);
    EXPECT_NEAR(p[1], g, tolerance);
    EXPECT_NEAR(p[2], b, tolerance);
}

TEST(ImageDecode, PngAndJpegComeOutBottomRowFirst) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        ImageKind kind;
        int tolerance;
    };
    // PNG is lossless and must match exactly; JPEG gets 24 steps a channel for its compression
    // loss.
    const Case cases[] = {{"png", LibPng(16, 8), ImageKind::Png, 0}, {"jpeg", LibJpeg(16, 8), ImageKind::Jpeg, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SniffImage(c.bytes), c.kind);
        auto img = DecodeImage(c.bytes);
        ASSERT_TRUE(img) << img.error();
        EXPECT_EQ(img->width, 16);
        EXPECT_EQ(img->height, 8);
        // Fatal, because At computes its index from the width and reads the buffer without a
        // bounds check.
        ASSERT_EQ(img->rgba.size(), 16u * 8u * 4u);
        ExpectNear(At(*img, 8, 0), 0, 0, 255, c.tolerance);    // bottom: blue
        ExpectNear(At(*img, 8, 7), 255, 0, 0, c.tolerance);    // top: red
        // The marker is one green pixel in a block of 8 x 8 that is otherwise red, where JPEG
        // loses most, so its tolerance is 24 * 4 = 96; for PNG it stays 0.
        ExpectNear(At(*img, 0, 7), 0, 255, 0, c.tolerance * 4);  // the top-left marker
        // Column 9 was written with alpha 200 + 9 = 209. JPEG stores no alpha, so the decoder has
        // to fill in 255.
        if (c.kind == ImageKind::Png) EXPECT_EQ(At(*img, 9, 3)[3], 209);  // alpha kept
        else EXPECT_EQ(At(*img, 9, 3)[3], 255);
    }
}

TEST(ImageDecode, EncodersRoundTripAndTexturesCarryThePixels) {
    auto png = LibPng(5, 4);
    auto decoded = DecodePng(png);
    ASSERT_TRUE(decoded);
    auto again = EncodePng(*decoded);
    ASSERT_TRUE(again);
    auto twice = DecodePng(*again);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->rgba, decoded->rgba);
    // A second JPEG pass changes pixels, so this asks just for success, where the PNG round trip
    // above compares the bytes.
    ASSERT_TRUE(EncodeJpeg(*decoded));
    EXPECT_TRUE(DecodeJpeg(*EncodeJpeg(*decoded)));

    const std::vector<uint8_t> pixels = decoded->rgba;
    for (bool readable : {true, false}) {
        // MakeTexture is given the image by move, so each pass of the loop needs a copy of its
        // own.
        DecodedImage copy = *decoded;
        auto tex = MakeTexture(std::move(copy), readable);
        EXPECT_EQ(tex->width(), 5);
        EXPECT_EQ(tex->height(), 4);
        EXPECT_EQ(tex->readable, readable);
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), tex->pixels().begin(), tex->pixels().end()));
        // Row 0 is the bottom row in a texture too, and the channel value 255 comes back as 1.0.
        EXPECT_FLOAT_EQ(tex->GetPixel(2, 0).b, 1.0f);  // bottom row blue
    }
}

// A PNG whose header claims another size (its CRC fixed, so only the size is wrong).
std::vector<uint8_t> WithPngSize(std::vector<uint8_t> png, uint32_t w, uint32_t h) {
    // Signature (8), IHDR length (4), "IHDR" (4), width (4), height (4), ...
    auto put = [&](size_t at, uint32_t v) {
        // PNG stores numbers with the high byte first: 100000 is 0x000186A0 and is written as 00
        // 01 86 A0.
        png[at] = uint8_t(v >> 24), png[at + 1] = uint8_t(v >> 16), png[at + 2] = uint8_t(v >> 8), png[at + 3] = uint8_t(v);
    };
    put(16, w);
    put(20, h);
    // The CRC covers the chunk type and its data but not the length: 4 + 13 = 17 bytes from offset
    // 12, so the CRC itself lies at 12 + 17 = 29. It must be computed after both sizes are in
    // place, or the decoder would reject the file for its CRC and not for its size.
    put(29, uint32_t(crc32(0, png.data() + 12, 17)));
    return png;
}

// A JPEG whose start-of-frame claims another size.
std::vector<uint8_t> WithJpegSize(std::vector<uint8_t> jpeg, uint16_t w, uint16_t h) {
    // Starts behind the two-byte start marker. The bound keeps i + 8, the last byte written below,
    // inside the file.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            // FF C0 (baseline) or FF C2 (progressive) is followed by a two-byte length and a
            // one-byte precision, which puts the height at i + 5 and the width at i + 7. Both have
            // the high byte first: 60000 is EA 60.
            jpeg[i + 5] = uint8_t(h >> 8), jpeg[i + 6] = uint8_t(h);
            jpeg[i + 7] = uint8_t(w >> 8), jpeg[i + 8] = uint8_t(w);
            break;
        }
    return jpeg;
}

TEST(ImageDecode, UntrustedInputFailsCleanly) {
    const auto png = LibPng(32, 32);
    const auto jpeg = LibJpeg(32, 32);
    auto half = [](std::vector<uint8_t> v) {
        v.resize(v.size() / 2);
        return v;
    };
    auto flipped = [](std::vector<uint8_t> v, size_t at) {
        // XOR with a value other than zero is certain to change the byte, and at() throws if the
        // position lies outside the file.
        v.at(at) ^= 0x5A;
        return v;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // A part of the message the failure must contain, so a case that fails for an unrelated
        // reason is caught.
        const char* errorPart;
    };
    // The damaged byte is 20 from the end: the last 12 bytes are the IEND chunk and the 4 before
    // them the CRC of the chunk in front, so the change lands in that chunk's data. The size cases
    // keep a tiny file behind a huge claim, so the decoder must refuse by the header and not by
    // the amount of data.
    const Case cases[] = {
        {"empty", {}, "empty"},
        {"text", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}, "not a PNG or JPEG"},
        {"png signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8), "PNG"},
        {"png cut in half", half(png), "PNG"},
        {"png with a damaged chunk", flipped(png, png.size() - 20), "PNG"},
        {"png claiming 100000 x 100000", WithPngSize(png, 100000, 100000), "PNG"},
        {"png claiming 0 x 5", WithPngSize(png, 0, 5), "PNG"},
        {"jpeg cut in half", half(jpeg), "JPEG"},
        {"jpeg markers only", std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xD9}, "JPEG"},
        {"jpeg claiming 60000 x 60000", WithJpegSize(jpeg, 60000, 60000), "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto img = DecodeImage(c.bytes);
        EXPECT_FALSE(img);
        EXPECT_NE(img.error().find(c.errorPart), std::string::npos) << img.error();
    }
    // 32 x 32 breaks two of these limits, the width (32 over 16) and the pixel count (1024 over
    // 1000), while the height stays inside 64.
    ImageLimits small{.maxWidth = 16, .maxHeight = 64, .maxPixels = 1000};
    EXPECT_FALSE(DecodePng(png, small));
    EXPECT_FALSE(DecodeJpeg(jpeg, small));
    // The decoders for one format must refuse the other; choosing by content is the work of
    // DecodeImage.
    EXPECT_FALSE(DecodePng(jpeg));
    EXPECT_FALSE(DecodeJpeg(png));
}

TEST(ImageDecode, RandomlyDamagedImagesNeverCrash) {
    // A fixed seed gives the same damage in every run, so a failing round can be repeated.
    std::mt19937 rng(12345);
    for (const auto& original : {LibPng(24, 24), LibJpeg(24, 24)}) {
        for (int round = 0; round < 300; ++round) {
            std::vector<uint8_t> bytes = original;
            // One to eight bytes are overwritten, and about one file in four is then cut to a
            // random shorter length, which may be 0.
            const int edits = 1 + int(rng() % 8);
            for (int e = 0; e < edits; ++e) bytes[rng() % bytes.size()] = uint8_t(rng());
            if (rng() % 4 == 0) bytes.resize(rng() % bytes.size());
            auto img = DecodeImage(bytes);
            // Damage need not make decoding fail. What must hold is that a decoded image has a
            // buffer matching its size and that a failure has a message.
            if (img) EXPECT_EQ(img->rgba.size(), size_t(img->width) * size_t(img->height) * 4);
            else EXPECT_FALSE(img.error().empty());
        }
    }
}

}  // namespace
}  // namespace vistel
