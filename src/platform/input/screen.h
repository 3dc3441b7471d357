#pragma once
// The device screen as the application sees it: size in pixels, density, orientation
// and the sleep setting. The host sets what the device has (SetSize, SetDpi,
// SetDeviceOrientation); the application reads it and asks for an orientation and a
// sleep mode. Main thread only.
//
// Orientation model (the same headless and on a window host):
// - orientation() is the orientation the screen has now. It is never AutoRotation.
// - SetOrientation(o) with a concrete o makes it the current orientation at once.
//   SetOrientation(AutoRotation) lets the current orientation follow the device: it
//   takes the device's reported orientation now (when it reports one) and whenever
//   the host reports a new one. requestedOrientation() reads what was asked for.
// - deviceOrientation() is what the device reports (Unknown when it cannot tell).
// - When the current orientation changes between portrait and landscape, width and
//   height swap so that portrait means height >= width (as a phone does), unless the
//   host turned that off with SetSwapsSizeOnRotation(false).

#include <cstdint>

#include "platform/core/event.h"

namespace vistel {

enum class ScreenOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

// True for Portrait and PortraitUpsideDown.
bool IsPortrait(ScreenOrientation o);
// True for LandscapeLeft and LandscapeRight.
bool IsLandscape(ScreenOrientation o);
const char* ToString(ScreenOrientation o);

enum class SleepTimeout { SystemSetting, NeverSleep };

class Screen {
public:
    // ---- application side
    static int width() { return s_width; }
    static int height() { return s_height; }
    // Dots per inch; 0 when the device does not say.
    static float dpi() { return s_dpi; }
    static ScreenOrientation orientation() { return s_orientation; }
    static ScreenOrientation requestedOrientation() { return s_requested; }
    static void SetOrientation(ScreenOrientation o);
    static ScreenOrientation deviceOrientation() { return s_device; }
    static SleepTimeout sleepTimeout() { return s_sleep; }
    static void SetSleepTimeout(SleepTimeout t) { s_sleep = t; }

    // ---- host side
    static void SetSize(int width, int height);
    static void SetDpi(float dpi) { s_dpi = dpi < 0 ? 0 : dpi; }
    // The orientation the device reports; followed while auto-rotating.
    static void SetDeviceOrientation(ScreenOrientation o);
    static void SetSwapsSizeOnRotation(bool swaps) { s_swapOnRotation = swaps; }

    // Raised after the size or the current orientation changed (hosts resize windows,
    // canvases re-fit at the next layout pass anyway).
    static Event<>& onChanged() { return s_changed; }

    // Defaults: 1080 × 1920, dpi 0, portrait (requested portrait), device Unknown,
    // system sleep, size swapping on.
    static void ResetStatics();

private:
    static void Apply(ScreenOrientation current);

    static int s_width, s_height;
    static float s_dpi;
    static ScreenOrientation s_orientation, s_requested, s_device;
    static SleepTimeout s_sleep;
    static bool s_swapOnRotation;
    static Event<> s_changed;
};

}  // namespace vistel
