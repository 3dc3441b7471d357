/*
 * Measures how far a rendered picture lies from a stored PNG and turns the result into an empty
 * string or a readable failure text. MatchReference finds the path through ReferencePath, then
 * either overwrites the stored picture or reads it and hands both to Compare. Two limits must hold
 * together: the mean catches a faint change everywhere, the share of bad pixels a strong change in
 * a small area.
 */
#include "reference_image.h"

#include <cstdlib>
#include <cstdio>
#include <filesystem>

namespace vistel::test {

ImageDifference Compare(const RgbaImage& a, const RgbaImage& b) {
    ImageDifference d;
    // One index reads both arrays below, so pictures of different size must leave here. The two
    // numbers then stay 0, and only `error` tells of the mismatch.
    if (a.width != b.width || a.height != b.height) {
        d.error = "size " + std::to_string(a.width) + "x" + std::to_string(a.height) + " against reference " +
                  std::to_string(b.width) + "x" + std::to_string(b.height);
        return d;
    }
    double sum = 0;
    size_t bad = 0;
    const size_t pixels = size_t(a.width) * size_t(a.height);
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 4; ++c) {
            int diff = std::abs(int(a.pixels[i * 4 + c]) - int(b.pixels[i * 4 + c]));
            sum += diff;
            worst = std::max(worst, diff);
        }
        // A pixel counts once however many channels are off; a difference of exactly 32 still
        // passes.
        bad += worst > 32;
    }
    d.meanAbsolute = pixels ? sum / double(pixels * 4) : 0;
    d.badPixelShare = pixels ? double(bad) / double(pixels) : 0;
    return d;
}

std::string ReferencePath(const std::string& name) {
    const char* src = std::getenv("VISTEL_SOURCE_DIR");
    std::string root = src ? src : ".";
    return root + "/tests/platform/render/references/" + name;
}

std::string MatchReference(const RgbaImage& actual, const std::string& name) {
    const std::string path = ReferencePath(name);
    if (const char* update = std::getenv("VISTEL_UPDATE_REFERENCES"); update && std::string(update) == "1") {
        auto written = WritePng(path, actual);
        return written ? std::string() : written.error();
    }
    auto reference = ReadPng(path);
    if (!reference) return reference.error();
    ImageDifference d = Compare(actual, *reference);
    // `error` has to be tested too: after a size mismatch both numbers are 0 and would pass.
    if (d.error.empty() && d.meanAbsolute <= 1.5 && d.badPixelShare <= 0.005) return {};

    // Leave the evidence next to the test binary.
    const std::string stem = std::filesystem::path(name).stem().string();
    // The evidence is a help, not the verdict: a picture that cannot be written is named as such.
    auto saved = [](const std::string& file, const RgbaImage& image) {
        auto written = WritePng(file, image);
        return written ? file : file + " (not written: " + written.error() + ")";
    };
    const std::string actualPath = saved(std::filesystem::absolute(stem + ".actual.png").string(), actual);
    std::string out = "differs from " + path;
    if (!d.error.empty()) return out + ": " + d.error + "; rendered picture: " + actualPath;
    // Starting from a copy keeps the rendered alpha. The colour channels become four times the
    // difference: 10 shows as 40, 64 and more as 255.
    RgbaImage diff = actual;
    for (size_t i = 0; i < diff.pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            diff.pixels[i + c] = uint8_t(std::min(255, 4 * std::abs(int(actual.pixels[i + c]) - int(reference->pixels[i + c]))));
    const std::string diffPath = saved(std::filesystem::absolute(stem + ".diff.png").string(), diff);
    char buf[160];
    std::snprintf(buf, sizeof buf, ": mean difference %.2f, %.2f %% of pixels off", d.meanAbsolute, d.badPixelShare * 100);
    return out + buf + "; rendered: " + actualPath + ", difference: " + diffPath;
}

}  // namespace vistel::test
