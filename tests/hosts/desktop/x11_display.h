#pragma once
// Test helper: a connection to an X server, for looking at a program's window from
// outside (the server's copy of its pixels) and sending it real input events through
// the XTEST extension. Xlib's headers stay inside x11_display.cpp: their macros (None,
// Bool, Status) clash with everything else.

#include <string>
#include <utility>

#include "platform/render/png_io.h"

namespace vistel::test {

class X11Display {
public:
    X11Display() = default;
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    // Connects to the display (":1"); false when it cannot.
    bool Open(const std::string& name);
    // The first window of that title, searched from the root down; 0 when there is none.
    unsigned long Find(const std::string& title) const;
    // What the server shows of the window, as RGBA rows from the top.
    RgbaImage Capture(unsigned long window) const;
    // The window's top left corner on the screen.
    std::pair<int, int> Origin(unsigned long window) const;
    // The pointer to a screen position; a button (1 left, 3 right, 4 and 5 the wheel) down or up.
    void MoveTo(int x, int y) const;
    void Button(unsigned button, bool down) const;

private:
    void* m_display = nullptr;  // Display*
};

}  // namespace vistel::test
