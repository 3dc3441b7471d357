// Pictures of the main scene with each demo product opened by hand, in every language,
// as a phone in portrait shows them: the product in the 3D view, its headline at the
// top and its mode buttons in a row at the bottom. Switching modes changes what the
// features say (headline, selected button). The pictures are written to
// $VISTEL_TEST_SHOTS when it is set, for a person to look at.

#include <gtest/gtest.h>

#include "app/demo_product_fixture.h"
#include "app/vistel_control.h"
#include "product/vistel_feature.h"
#include "product/vistel_product_control.h"

namespace vistel::test {
namespace {

class MainScenePictures : public DemoProductTest {};

size_t DifferentPixels(const RgbaImage& a, const RgbaImage& b) {
    if (a.pixels.size() != b.pixels.size()) return a.pixels.size();
    size_t n = 0;
    for (size_t i = 0; i + 3 < a.pixels.size(); i += 4)
        n += a.pixels[i] != b.pixels[i] || a.pixels[i + 1] != b.pixels[i + 1] || a.pixels[i + 2] != b.pixels[i + 2];
    return n;
}

TEST_F(MainScenePictures, EveryDemoProductSwitchesThroughItsModesInEveryLanguage) {
    for (const char* language : {"DE", "EN", "ES", "PL"}) {
        for (const auto& product : kDemoProducts) {
            SCOPED_TRACE(std::string(language) + " " + product);
            ASSERT_NO_FATAL_FAILURE(Open(product, language));
            const auto& features = VistelProductControl::Instance()->productFeatures;
            ASSERT_GE(features.size(), 3u) << "two to four features besides the overview";
            ASSERT_LE(features.size(), 5u);
            std::vector<std::string> headlines;
            RgbaImage previous;
            for (const auto& f : features) {
                if (!f->isFeature) continue;
                Control().SetMode(f->mode);
                ASSERT_TRUE(VistelControl::StateValid());
                Steps(90, k60);
                headlines.push_back(Headline());
                EXPECT_FALSE(Headline().empty());
                EXPECT_NE(Headline(), f->headlineKey) << "a string for the headline";
                RgbaImage picture = Picture(std::string(language) + "_" + product + "_mode" + std::to_string(f->mode));
                if (!previous.pixels.empty()) {
                    EXPECT_GT(DifferentPixels(previous, picture), 2000u);
                }
                previous = std::move(picture);
            }
            for (size_t i = 1; i < headlines.size(); ++i) EXPECT_NE(headlines[i], headlines[i - 1]);
        }
    }
}

}  // namespace
}  // namespace vistel::test
