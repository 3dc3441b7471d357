// The screen: orientation requests, auto-rotation and the pixel size turning with it.

#include <gtest/gtest.h>

#include "platform/input/screen.h"

namespace vistel::test {
namespace {

// Sets the static Screen state through its setters and checks what the getters report afterwards.
// That state outlives a single test, so the fixture resets it before each one, and the
// expectations count on starting from portrait at 1080 by 1920. A request and a device report are
// separate inputs, and the actual orientation follows from both.
class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::ResetStatics(); }
};

TEST_F(ScreenTest, DefaultsArePortraitWithUnknownDensity) {
    EXPECT_EQ(Screen::width(), 1080);
    EXPECT_EQ(Screen::height(), 1920);
    EXPECT_EQ(Screen::dpi(), 0);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(Screen::deviceOrientation(), ScreenOrientation::Unknown);
    EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::SystemSetting);
}

TEST_F(ScreenTest, ConcreteRequestAppliesAtOnceAndTurnsThePixels) {
    int changes = 0;
    Screen::onChanged().Add([&] { ++changes; });
    Screen::SetOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(Screen::width(), 1920);
    EXPECT_EQ(Screen::height(), 1080);
    Screen::SetOrientation(ScreenOrientation::LandscapeRight);
    // Only a turn between portrait and landscape exchanges width and height, so 1920 by 1080 stays
    // as it is here.
    EXPECT_EQ(Screen::width(), 1920) << "landscape to landscape keeps the pixels";
    Screen::SetOrientation(ScreenOrientation::PortraitUpsideDown);
    EXPECT_EQ(Screen::width(), 1080);
    // One notification for each of the three requests, including the second, which changed the
    // orientation but not the size.
    EXPECT_EQ(changes, 3);
}

TEST_F(ScreenTest, AutoRotationFollowsWhatTheDeviceReports) {
    Screen::SetDeviceOrientation(ScreenOrientation::LandscapeRight);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait) << "a fixed request ignores the device";
    // The earlier LandscapeRight report was kept while the request was fixed, so auto-rotation
    // takes it up at once without a new report.
    Screen::SetOrientation(ScreenOrientation::AutoRotation);
    EXPECT_EQ(Screen::requestedOrientation(), ScreenOrientation::AutoRotation);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeRight) << "reading gives the actual one";
    Screen::SetDeviceOrientation(ScreenOrientation::Unknown);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeRight) << "an unknown report changes nothing";
    EXPECT_EQ(Screen::deviceOrientation(), ScreenOrientation::Unknown);
    Screen::SetDeviceOrientation(ScreenOrientation::Portrait);
    EXPECT_EQ(Screen::orientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(Screen::height(), 1920);
}

TEST_F(ScreenTest, HostMayKeepItsPixelsOnRotation) {
    Screen::SetSwapsSizeOnRotation(false);
    Screen::SetSize(800, 600);
    Screen::SetOrientation(ScreenOrientation::Portrait);
    EXPECT_EQ(Screen::width(), 800);
    Screen::SetDpi(-3);
    EXPECT_EQ(Screen::dpi(), 0) << "no negative density";
}

}  // namespace
}  // namespace vistel::test
