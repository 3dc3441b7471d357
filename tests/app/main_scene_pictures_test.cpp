// Pictures of the main scene with each demo product opened by hand, in every language,
// as a phone in portrait shows them: the product in the 3D view, its headline at the
// top and its mode buttons in a row at the bottom. Switching modes changes what the
// features say (headline, selected button). The same screen with the phone turned to
// landscape keeps those rows at the edges and the product in the middle. The pictures
// are written to $VISTEL_TEST_SHOTS when it is set, for a person to look at.

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/demo_product_fixture.h"
#include "app/ui_help_menu.h"
#include "app/vistel_control.h"
#include "platform/core/object.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_filter.h"
#include "platform/ui/rect_transform.h"
#include "product/vistel_feature.h"
#include "ui/canvas_group_fade.h"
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
            Steps(50, k60);
            RgbaImage previous = Picture(std::string(language) + "_" + product + "_mode0");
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

            // The clean view: the product under the top bar only.
            Control().ToggleHideUI();
            Steps(60, k60);
            RgbaImage clean = Picture(std::string(language) + "_" + product + "_clean");
            EXPECT_GT(DifferentPixels(previous, clean), 2000u);
        }
    }
}

// Where an element lies on the screen, in pixels.
Rect OnScreen(Object* o) { return o ? RectTransform::Of(&o->transform())->ScreenRect() : Rect{}; }
Rect OnScreen(const char* path) {
    Object* o = Find(path);
    EXPECT_NE(o, nullptr) << path;
    return OnScreen(o);
}

// The screen rectangle around the product's meshes, as the 3D camera sees them.
Rect ProductOnScreen() {
    Camera* camera = Camera::main();
    EXPECT_NE(camera, nullptr);
    if (!camera) return {};
    Vec2 lo(1e9f), hi(-1e9f);
    for (MeshFilter* m : VistelProductControl::Instance()->scaleRoot->gameObject()->GetComponentsInChildren<MeshFilter>()) {
        if (!m->mesh()) continue;
        const Mat4 toWorld = m->transform()->localToWorldMatrix();
        for (const Vec3& v : m->mesh()->vertices) {
            const Vec2 at(camera->WorldToScreenPoint(Vec3(toWorld * Vec4(v, 1))));
            lo = glm::min(lo, at);
            hi = glm::max(hi, at);
        }
    }
    return Rect::MinMax(lo, hi);
}

bool Overlap(const Rect& a, const Rect& b) { return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax(); }
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.xMax() <= outer.xMax() && inner.yMax() <= outer.yMax();
}

// On tall and wide phones held either way, in every mode of every product: the buttons,
// the headline, the value card and the gesture hint lie on the screen and clear of each
// other, and the product stands in the free part between the value card and the hint
// (which sits over the feature's back button).
TEST_F(MainScenePictures, EveryProductStandsClearOfTheInterfaceOnPhonesHeldEitherWay) {
    struct Size {
        int width, height;
    };
    for (const Size size : {Size{1080, 1920}, Size{1920, 1080}, Size{1080, 2340}, Size{2340, 1080}}) {
        for (const auto& product : kDemoProducts) {
            SCOPED_TRACE(product + " at " + std::to_string(size.width) + "x" + std::to_string(size.height));
            ASSERT_NO_FATAL_FAILURE(Open(product, "EN"));
            Turn(size.width, size.height);
            const Rect screen{0, 0, float(size.width), float(size.height)};
            for (const auto& f : VistelProductControl::Instance()->productFeatures) {
                if (f->mode != 0 && !f->isFeature) continue;
                SCOPED_TRACE("mode " + std::to_string(f->mode));
                Control().SetMode(f->mode);
                Steps(90, k60);
                std::vector<std::pair<std::string, Rect>> parts = {
                    {"products", OnScreen("FeatureCanvas/BackToListFade/Content/BackToList")},
                    {"AR", OnScreen("FeatureCanvas/ARSwitch")},
                    {"clean view", OnScreen("FeatureCanvas/CleanView")},
                    {"help", OnScreen("HelpCanvas/HelpButton")},
                    {"headline", OnScreen("FeatureCanvas/Interface/Content/Headline")},
                    {"back", OnScreen("FeatureCanvas/Interface/Content/FeatureBack")},
                    {"card", OnScreen(f->fades.at(0)->gameObject())},
                    {"hint", OnScreen("Tutorial turn")}};
                for (const auto& button : Find("FeatureCanvas/Interface/Content/ModeButtons")->children())
                    if (button->activeSelf()) parts.emplace_back("mode button", OnScreen(button.get()));
                for (size_t i = 0; i < parts.size(); ++i) {
                    EXPECT_TRUE(Inside(parts[i].second, screen)) << parts[i].first << " " << parts[i].second.ToString();
                    for (size_t j = i + 1; j < parts.size(); ++j) {
                        // The headline's band is taller than its line: the card may start in its margin.
                        if (parts[i].first == "headline" && parts[j].first == "card") continue;
                        EXPECT_FALSE(Overlap(parts[i].second, parts[j].second))
                            << parts[i].first << " " << parts[i].second.ToString() << " and " << parts[j].first << " "
                            << parts[j].second.ToString();
                    }
                }
                const Rect product = ProductOnScreen();
                const Rect hint = OnScreen("Tutorial turn");
                const Rect card = OnScreen(f->fades.at(0)->gameObject());
                EXPECT_TRUE(Inside(product, Rect::MinMax({0, hint.yMax()}, {screen.width, card.y})))
                    << "the product " << product.ToString() << " between the hint over the back button and the card";
            }
        }
    }
}

// The phone turned to landscape: each product in its overview, a feature and the clean
// view, in every language.
TEST_F(MainScenePictures, ProductsInLandscape) {
    for (const char* language : {"DE", "EN", "ES", "PL"}) {
        for (const std::string product : {"vistel.speaker", "vistel.soundbar", "vistel.floorlamp", "vistel.kitchen",
                                          "vistel.headphones", "vistel.purifier", "vistel.home"}) {
            SCOPED_TRACE(std::string(language) + " " + product);
            ASSERT_NO_FATAL_FAILURE(Open(product, language));
            Turn(1920, 1080);
            Steps(50, k60);
            const std::string name = std::string("landscape_") + language + "_" + product;
            Picture(name + "_mode0");
            const auto& features = VistelProductControl::Instance()->productFeatures;
            for (const auto& f : features) {
                if (!f->isFeature) continue;
                Control().SetMode(f->mode);
                Steps(90, k60);
                Picture(name + "_mode" + std::to_string(f->mode));
            }
            Control().ToggleHideUI();
            Steps(60, k60);
            Picture(name + "_clean");
            if (product == "vistel.speaker") {
                Control().ToggleHideUI();
                auto* help = FindObjectOfType<UIHelpMenu>();
                ASSERT_NE(help, nullptr);
                help->ToggleMenu();
                Steps(60, k60);
                Picture(name + "_help");
                help->CloseMenu();
            }
            Turn(1080, 1920);
        }
    }
}

// Pixels of the picture within `tolerance` of the colour in every channel.
size_t PixelsNear(const RgbaImage& image, int r, int g, int b, int tolerance = 40) {
    size_t n = 0;
    for (size_t i = 0; i + 3 < image.pixels.size(); i += 4)
        n += std::abs(image.pixels[i] - r) <= tolerance && std::abs(image.pixels[i + 1] - g) <= tolerance &&
             std::abs(image.pixels[i + 2] - b) <= tolerance;
    return n;
}

// The on-screen log over a product: errors in red, warnings in yellow, the rest in
// black, each drawn in its colour on the log's page.
TEST_F(MainScenePictures, TheOnScreenLogDrawsEachKindInItsColour) {
    ASSERT_NO_FATAL_FAILURE(Open("vistel.speaker", "EN"));
    // Its canvas is off until someone switches it on.
    Object* canvas = nullptr;
    ForEachObject([&](Object& o) {
        if (o.name() == "DebugCanvas") canvas = &o;
    });
    ASSERT_NE(canvas, nullptr);
    canvas->SetActive(true);
    for (int i = 0; i < 3; ++i) {
        Log::Error("VistelAssetLoader list load failed : the server answered 503 Service Unavailable");
        Log::Warning("ShowProductList: No exit while in loader... willLoadProduct True didLoadProduct False");
        Log::Info("VistelProductControl state applied 2 (Design) after the fade-in delay of one second");
    }
    Steps(2, k60);
    const RgbaImage picture = Picture("debug_log");
    EXPECT_GT(PixelsNear(picture, 255, 0, 0), 2000u) << "red errors";
    EXPECT_GT(PixelsNear(picture, 255, 255, 0), 2000u) << "yellow warnings";
    EXPECT_GT(PixelsNear(picture, 0, 0, 0), 2000u) << "black messages";
}

}  // namespace
}  // namespace vistel::test
