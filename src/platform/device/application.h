#pragma once
// What the application asks of the device beyond the network: memory sizes, the
// low-memory notification, deep links, the application's pause and focus, and opening
// an address in the system browser. Main thread only unless noted.
//
// The host side (the phone's system, here the vistel command and its scripts) delivers
// events the way a phone does:
// - going to the background: focus lost, then pause; coming back: resume, then focus
//   gained (Pause, Resume); each reaches every component at once (Engine::ApplicationFocus,
//   Engine::ApplicationPause);
// - quitting: Engine::ApplicationQuit to every component (Quit);
// - a link opening the running application: deepLinkActivated with its URL;
//   the link the application was launched with: absoluteURL(), read once by whoever
//   handles links when it is created;
// - low memory: lowMemory.
// An event nobody listens to is logged as not handled, so that a run shows what is
// not there yet instead of passing silently. A link is the exception: one that comes
// while nothing listens (the start-up screens, a rebuild of the main scene) is kept,
// the latest one, for whoever handles links next (TakeUnheardDeepLink).

#include <functional>
#include <string>

#include "platform/core/event.h"

namespace vistel {

struct SystemInfo {
    // Physical memory in megabytes (MemTotal of /proc/meminfo); callable from any thread.
    static int systemMemorySize();
    // Memory the graphics device can use, in megabytes. Desktop GPUs through Mesa share
    // system memory, so this is the system memory unless the host sets it.
    static int graphicsMemorySize();
    static void SetGraphicsMemorySize(int megabytes);  // 0 = back to the default
    static void ResetStatics();
};

struct Application {
    // Opens the address in the system browser through the host's handler; without one
    // (headless) it only logs "Application.OpenURL <address>".
    static void OpenURL(const std::string& url);
    static void SetOpenUrlHandler(std::function<void(const std::string&)> handler);
    // Raised by the host when the system reports low memory.
    static Event<>& lowMemory();
    // Raised with the URL when a link activates the running application.
    static Event<const std::string&>& deepLinkActivated();
    // The link the application was launched with; empty when it was started normally.
    static const std::string& absoluteURL();
    // The latest link that came while nothing listened, handed over once; empty when none.
    static std::string TakeUnheardDeepLink();
    // True while the application is paused (between Pause and Resume).
    static bool isPaused();

    // ---- host side
    static void SetLaunchURL(std::string url);
    // Delivers a link to the running application.
    static void ActivateDeepLink(const std::string& url);
    // The system's low-memory notification.
    static void NotifyLowMemory();
    // Focus lost, then pause. False (and nothing delivered) when already paused.
    static bool Pause();
    // Resume, then focus gained. False (and nothing delivered) when not paused.
    static bool Resume();
    // The end of the application: every component's OnApplicationQuit. A launch link
    // that nobody read is logged as not handled.
    static void Quit();

    static void ResetStatics();
};

}  // namespace vistel
