#pragma once
// Test helper: the application's real main scene on a fresh engine and a fake clock,
// without the start-up scene: the test decides when the content loader is busy and when
// its configuration is ready, and loads product scenes on top of "Main" by hand, as
// product loading does (the scene's content attached under the controller's attach
// point, its features handed to the controller).

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "support/log_capture.h"

namespace vistel {
class AssetSource;
class Sprite;
class VistelConfig;
class VistelControl;
class VistelFeature;
class VistelProductControl;
}  // namespace vistel

namespace vistel::test {

class MainSceneTest : public ::testing::Test {
protected:
    MainSceneTest();
    ~MainSceneTest() override;

    // A frame step that is exact in binary, and the phone's frame rate.
    static constexpr double kStep = 0.125;
    static constexpr double k60 = 1.0 / 60;

    void Step(double dt = kStep) { engine->RunFrame(dt); }
    void Steps(int n, double dt = kStep) {
        for (int i = 0; i < n; ++i) Step(dt);
    }
    bool RunUntil(const std::function<bool()>& cond, int maxFrames = 1000, double dt = kStep);

    // "Main" replacing every scene; it is there after the next frame.
    void LoadMain();
    static VistelControl& Control();
    // The configuration as the loader leaves it when it is ready.
    static void SetConfigReady(std::shared_ptr<VistelConfig> config);
    // A small configuration: the given strings (key, DE text, EN text) and galleries.
    static std::shared_ptr<VistelConfig> Config(const std::string& json);

    // Loads the product scene document on top of "Main", attaches its content under
    // the controller's attach point and opens the product (clean view off); every
    // selectable feature finds a small icon given, so the product's own start hands the
    // features to the controller in the frame the scene arrives.
    // `icon` gives a feature its icon (a blank one when it gives none).
    using IconSource = std::function<std::shared_ptr<Sprite>(const VistelFeature&)>;
    VistelProductControl* OpenProduct(const std::string& name, const std::string& document,
                                      std::shared_ptr<AssetSource> assets = nullptr, const IconSource& icon = {});

    // Builds "products/p1.scene" into the application, so that the controller opens it by
    // name as product loading does: p1 with two features, Overview (mode 0) and Design
    // (mode 2), and nothing to fetch.
    static void BuildTwoFeatureProduct();

    std::shared_ptr<LogCapture> logs;
    std::unique_ptr<Engine> engine;
};

}  // namespace vistel::test
