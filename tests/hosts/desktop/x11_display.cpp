/*
 * Watches and drives another program's window over one Xlib connection, which Open makes and the
 * destructor closes. The other methods use the connection unchecked, so Open must have succeeded
 * first. Find yields the id that Capture and Origin take, and adding Origin's corner to a position
 * in the window gives the screen position MoveTo expects.
 */
#include "hosts/desktop/x11_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <functional>

namespace vistel::test {

namespace {
Display* D(void* d) { return static_cast<Display*>(d); }
}  // namespace

X11Display::~X11Display() {
    if (m_display) XCloseDisplay(D(m_display));
}

bool X11Display::Open(const std::string& name) {
    m_display = XOpenDisplay(name.c_str());
    int event = 0, error = 0, major = 0, minor = 0;
    // Only the presence of XTEST counts; the numbers it reports are dropped.
    return m_display && XTestQueryExtension(D(m_display), &event, &error, &major, &minor);
}

unsigned long X11Display::Find(const std::string& title) const {
    Display* d = D(m_display);
    // Depth first, a window before its children; the walk stops at the first match. Xlib allocates
    // the name and the child list, so both are freed here.
    std::function<Window(Window)> walk = [&](Window w) -> Window {
        char* name = nullptr;
        if (XFetchName(d, w, &name) && name) {
            const bool match = title == name;
            XFree(name);
            if (match) return w;
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(d, w, &root, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !found; ++i) found = walk(children[i]);
            if (children) XFree(children);
        }
        return found;
    };
    return walk(DefaultRootWindow(d));
}

RgbaImage X11Display::Capture(unsigned long w) const {
    Display* d = D(m_display);
    XWindowAttributes a{};
    RgbaImage img;
    // A failed request gives an empty picture, 0 × 0.
    if (!XGetWindowAttributes(d, w, &a)) return img;
    XImage* x = XGetImage(d, w, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
    if (!x) return img;
    img.width = a.width;
    img.height = a.height;
    img.pixels.resize(size_t(a.width) * size_t(a.height) * 4);
    // Shifts by the mask's trailing zeros: mask 0xff00 gives 8, so pixel 0x123456 yields 0x34.
    // Expects channels of eight bits.
    auto channel = [](unsigned long pixel, unsigned long mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        return uint8_t((pixel >> shift) & 0xff);
    };
    for (int y = 0; y < a.height; ++y)
        for (int xx = 0; xx < a.width; ++xx) {
            const unsigned long p = XGetPixel(x, xx, y);
            uint8_t* out = img.pixels.data() + (size_t(y) * size_t(a.width) + size_t(xx)) * 4;
            out[0] = channel(p, x->red_mask);
            out[1] = channel(p, x->green_mask);
            out[2] = channel(p, x->blue_mask);
            out[3] = 255;
        }
    XDestroyImage(x);
    return img;
}

std::pair<int, int> X11Display::Origin(unsigned long w) const {
    Display* d = D(m_display);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    return {x, y};
}

void X11Display::MoveTo(int x, int y) const {
    XTestFakeMotionEvent(D(m_display), DefaultScreen(D(m_display)), x, y, CurrentTime);
    // Xlib buffers requests; without the flush the event could wait while the caller pauses.
    XFlush(D(m_display));
}

void X11Display::Button(unsigned button, bool down) const {
    XTestFakeButtonEvent(D(m_display), button, down, CurrentTime);
    XFlush(D(m_display));
}

}  // namespace vistel::test
