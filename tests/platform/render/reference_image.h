#pragma once
// Test helper: compares a rendered picture with a reference PNG kept in the
// repository, within a tolerance that absorbs rounding differences between GL
// drivers but not a missing shape, a wrong colour or a shifted layout.
//
// With VISTEL_UPDATE_REFERENCES=1 in the environment the reference is written
// instead (look at it before committing it). On a mismatch the rendered picture
// and a difference picture are left next to the test binary for inspection.

#include <string>

#include "platform/render/png_io.h"

namespace vistel::test {

struct ImageDifference {
    double meanAbsolute = 0;     // mean of |a − b| over every channel of every pixel, 0..255
    double badPixelShare = 0;    // share of pixels where some channel differs by more than 32
    std::string error;           // the reference could not be read, or sizes differ
};

ImageDifference Compare(const RgbaImage& actual, const RgbaImage& reference);

// The path of a reference in the source tree: tests/platform/render/references/<name>.
std::string ReferencePath(const std::string& name);

// Empty when `actual` matches the reference (mean difference at most 1.5 and at most
// 0.5 % bad pixels); otherwise a description with the paths of the pictures left behind.
std::string MatchReference(const RgbaImage& actual, const std::string& name);

}  // namespace vistel::test
