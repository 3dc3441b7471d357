#pragma once
// What the application asks of the device beyond the network: memory sizes, the
// low-memory notification, and opening an address in the system browser. Main thread
// only unless noted.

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
    static void ResetStatics();
};

}  // namespace vistel
