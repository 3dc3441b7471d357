/*
 * Holds the screen's state in static fields and raises the change event when the size or current
 * orientation really changes. Application requests and device reports meet in Apply, which swaps
 * the size if needed; a device report gets there only while the request is AutoRotation. SetSize
 * works separately and leaves the orientation alone.
 */
#include "platform/input/screen.h"

#include <utility>

namespace vistel {

int Screen::s_width = 1080;
int Screen::s_height = 1920;
float Screen::s_dpi = 0;
ScreenOrientation Screen::s_orientation = ScreenOrientation::Portrait;
ScreenOrientation Screen::s_requested = ScreenOrientation::Portrait;
ScreenOrientation Screen::s_device = ScreenOrientation::Unknown;
SleepTimeout Screen::s_sleep = SleepTimeout::SystemSetting;
bool Screen::s_swapOnRotation = true;
Event<> Screen::s_changed;

bool IsPortrait(ScreenOrientation o) {
    return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
}
bool IsLandscape(ScreenOrientation o) {
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}

const char* ToString(ScreenOrientation o) {
    switch (o) {
        case ScreenOrientation::Unknown: return "Unknown";
        case ScreenOrientation::Portrait: return "Portrait";
        case ScreenOrientation::PortraitUpsideDown: return "PortraitUpsideDown";
        case ScreenOrientation::LandscapeLeft: return "LandscapeLeft";
        case ScreenOrientation::LandscapeRight: return "LandscapeRight";
        case ScreenOrientation::AutoRotation: return "AutoRotation";
    }
    return "Unknown";
}

void Screen::Apply(ScreenOrientation current) {
    // Without this return, repeated reports of the same orientation would raise the event each
    // time.
    if (current == s_orientation) return;
    s_orientation = current;
    if (s_swapOnRotation) {
        // A phone turns its pixels with it; an Unknown orientation leaves them as they are.
        if ((IsPortrait(current) && s_width > s_height) || (IsLandscape(current) && s_height > s_width))
            std::swap(s_width, s_height);
    }
    // Raised last, so listeners read the new orientation and size together.
    s_changed.Invoke();
}

void Screen::SetOrientation(ScreenOrientation o) {
    s_requested = o;
    if (o != ScreenOrientation::AutoRotation) Apply(o);
    else if (IsPortrait(s_device) || IsLandscape(s_device)) Apply(s_device);
}

void Screen::SetDeviceOrientation(ScreenOrientation o) {
    if (o == ScreenOrientation::AutoRotation) o = ScreenOrientation::Unknown;  // not something a device reports
    // Stored even while a fixed orientation is requested, so a later switch to AutoRotation can
    // take it up.
    s_device = o;
    if (s_requested == ScreenOrientation::AutoRotation && (IsPortrait(o) || IsLandscape(o))) Apply(o);
}

void Screen::SetSize(int width, int height) {
    // Clamped before the comparison, so a negative size on an already zero screen raises no event.
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    if (width == s_width && height == s_height) return;
    s_width = width;
    s_height = height;
    s_changed.Invoke();
}

// Writes the fields directly, bypassing Apply and SetSize, so the reset raises no event.
void Screen::ResetStatics() {
    s_width = 1080;
    s_height = 1920;
    s_dpi = 0;
    s_orientation = ScreenOrientation::Portrait;
    s_requested = ScreenOrientation::Portrait;
    s_device = ScreenOrientation::Unknown;
    s_sleep = SleepTimeout::SystemSetting;
    s_swapOnRotation = true;
    s_changed.Clear();
}

}  // namespace vistel
