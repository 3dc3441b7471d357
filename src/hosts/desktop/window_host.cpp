/*
 * Shows the application in an SDL window and turns mouse, wheel and keys into its input. Create
 * builds the window, GL context, renderer and target, and hooks DrawFrame into the engine's Render
 * phase. A loop then calls PumpEvents, runs the engine's frame, in which DrawFrame fills the
 * target, and calls Present to copy it to the window. The target keeps the logical screen size
 * whatever the window's size, so Present and WindowToScreen apply the same fit in opposite
 * directions.
 */
#include "hosts/desktop/window_host.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <cmath>
#include <ctime>

#include "platform/ar/ar_device.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/simulated_ar_provider.h"
#include "platform/core/engine.h"
#include "platform/device/application.h"
#include "platform/input/input.h"
#include "platform/input/screen.h"
#include "platform/log/log.h"
#include "platform/render/gl.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gl_target.h"
#include "platform/render/ui_batcher.h"
#include "platform/store/files.h"
#include "platform/ui/ui_system.h"

namespace vistel {

namespace {

// SDL, and with it the X11, Wayland and audio libraries it links, is loaded when the first
// window opens: a headless process never maps any of them.
#define VISTEL_SDL_FUNCTIONS(X) \
    X(SDL_CreateWindow) \
    X(SDL_DestroyWindow) \
    X(SDL_GL_CreateContext) \
    X(SDL_GL_DeleteContext) \
    X(SDL_GL_GetDrawableSize) \
    X(SDL_GL_LoadLibrary) \
    X(SDL_GL_MakeCurrent) \
    X(SDL_GL_SetAttribute) \
    X(SDL_GL_SetSwapInterval) \
    X(SDL_GL_SwapWindow) \
    X(SDL_GetDisplayDPI) \
    X(SDL_GetDisplayUsableBounds) \
    X(SDL_GetError) \
    X(SDL_GetKeyboardState) \
    X(SDL_GetModState) \
    X(SDL_GetMouseState) \
    X(SDL_GetTicks) \
    X(SDL_GetTicks64) \
    X(SDL_GetCurrentVideoDriver) \
    X(SDL_GetWindowSize) \
    X(SDL_InitSubSystem) \
    X(SDL_QuitSubSystem) \
    X(SDL_PollEvent) \
    X(SDL_StartTextInput) \
    /* end of the list */

struct SdlApi {
// decltype only takes the function's type from SDL's header, so the pointers have the exact
// signatures without linking against the library.
#define VISTEL_SDL_POINTER(name) decltype(&::name) name = nullptr;
    VISTEL_SDL_FUNCTIONS(VISTEL_SDL_POINTER)
#undef VISTEL_SDL_POINTER
};

// Null until Create or CheckDisplay has loaded SDL. The other methods use it unchecked, which
// holds because a WindowHost can only come from Create.
const SdlApi* g_sdl = nullptr;

// Loads SDL once for the process (it is never unloaded: see ~WindowHost); null with a reason
// when the library or one of its functions is missing.
const SdlApi* LoadSdl(std::string& why) {
    static SdlApi api;
    static std::string failure;
    // The lambda runs on the first call only. A failure is kept as well: later calls return null
    // with the same reason and do not try again.
    static const bool loaded = [] {
        void* lib = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            failure = std::string("cannot load SDL: ") + ::dlerror();
            return false;
        }
#define VISTEL_SDL_RESOLVE(name)                                         \
    api.name = reinterpret_cast<decltype(&::name)>(::dlsym(lib, #name)); \
    if (!api.name) {                                                     \
        failure = "cannot load SDL: no " #name;                          \
        return false;                                                    \
    }
        VISTEL_SDL_FUNCTIONS(VISTEL_SDL_RESOLVE)
#undef VISTEL_SDL_RESOLVE
        return true;
    }();
    why = failure;
    return loaded ? &api : nullptr;
}

constexpr int kFirstFinger = 0, kSecondFinger = 1, kWheelFingers = 2;
// The wheel pinch: the fingers start a quarter of the screen's width apart, one wheel
// step spreads them by an eighth of that, and they are lifted when the wheel has
// rested this long.
constexpr float kWheelStartShare = 0.25f, kWheelStepShare = 0.125f;
constexpr uint64_t kWheelRestMs = 250;

// A screen point as scripts write it: logical pixels from the top left.
std::string ScriptPoint(Vec2 screen) {
    // The y axis is turned over: on a screen 1920 high, a point at y 1900 is written as 20.
    return std::to_string(int(std::lround(screen.x))) + "," +
           std::to_string(int(std::lround(float(Screen::height()) - screen.y)));
}
}  // namespace

WindowHost::~WindowHost() {
    // The system's callback holds a bare pointer to this host, so it goes first. Create can also
    // fail halfway and end here, so each step checks what was really made.
    if (m_renderSystem)
        if (Engine* e = Engine::TryGet()) e->RemoveSystem(m_renderSystem);
    // The target and renderer are released while their context still exists and is current, since
    // GL calls act on the current context; then the context goes, and the window last.
    if (m_glContext) g_sdl->SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), static_cast<SDL_GLContext>(m_glContext));
    m_target.reset();
    m_renderer.reset();
    if (m_glContext) g_sdl->SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_glContext));
    if (m_window) g_sdl->SDL_DestroyWindow(static_cast<SDL_Window*>(m_window));
    // SDL's video and its GL library stay loaded for the rest of the process (a later
    // window reuses them): unloading terminates EGL, which leaks inside Mesa.
}

Result<void> WindowHost::CheckDisplay() {
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v ? std::string(v) : std::string();
    };
    const std::string asked = set("SDL_VIDEODRIVER");
    if (asked.empty() && set("DISPLAY").empty() && set("WAYLAND_DISPLAY").empty())
        return Fail("no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)");
    std::string why;
    if (!g_sdl) g_sdl = LoadSdl(why);
    if (!g_sdl) return Fail(why);
    if (g_sdl->SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(std::string("no display: SDL: ") + g_sdl->SDL_GetError());
    const char* current = g_sdl->SDL_GetCurrentVideoDriver();
    const std::string driver = current ? current : "";
    // With SDL_VIDEODRIVER unset and SDL settling for 'offscreen', this fails; with
    // SDL_VIDEODRIVER=offscreen both strings match and the check passes.
    if ((driver == "offscreen" || driver == "dummy") && asked != driver) {
        g_sdl->SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Fail("no display: SDL could open none and chose its '" + driver + "' driver, which shows no window");
    }
    return Ok();
}

Result<std::unique_ptr<WindowHost>> WindowHost::Create(const WindowOptions& o) {
    Engine* engine = Engine::TryGet();
    if (!engine) return Fail("WindowHost: no engine is running");
    if (o.width <= 0 || o.height <= 0) return Fail("WindowHost: the screen size must be positive");
    std::string why;
    if (!g_sdl) g_sdl = LoadSdl(why);
    if (!g_sdl) return Fail("WindowHost: " + why);
    if (g_sdl->SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return Fail(std::string("SDL: ") + g_sdl->SDL_GetError());
    static bool glLoaded = false;
    if (!glLoaded) {
        // Held for the process, so that closing the last window does not unload it.
        if (g_sdl->SDL_GL_LoadLibrary(nullptr) != 0) return Fail(std::string("SDL: no OpenGL library: ") + g_sdl->SDL_GetError());
        glLoaded = true;
    }
    // Made before the window, so that a failed step below runs the destructor on what the host
    // already holds. That is why window and context are stored as soon as they exist.
    std::unique_ptr<WindowHost> host(new WindowHost);
    host->m_width = o.width;
    host->m_height = o.height;

    int ww = o.width, wh = o.height;
    SDL_Rect usable;
    if (o.fitToDisplay && g_sdl->SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        // The 1.0 keeps the window from growing past the logical size. For 1080 × 1920 on a usable
        // area of 1920 × 1040 the other limits are about 1.69 and 0.51, so the window opens at
        // about 555 × 988.
        double s = std::min({1.0, 0.95 * usable.w / o.width, 0.95 * usable.h / o.height});
        ww = std::max(1, int(o.width * s));
        wh = std::max(1, int(o.height * s));
    }
    // SDL reads these when the window and its context are created, so they have to be set before
    // both.
    g_sdl->SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    g_sdl->SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    g_sdl->SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    g_sdl->SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.hidden) flags |= SDL_WINDOW_HIDDEN;
    SDL_Window* window = g_sdl->SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh, flags);
    if (!window) return Fail(std::string("SDL: cannot open a window: ") + g_sdl->SDL_GetError());
    host->m_window = window;
    SDL_GLContext ctx = g_sdl->SDL_GL_CreateContext(window);
    if (!ctx) return Fail(std::string("SDL: no OpenGL 3.3 core context: ") + g_sdl->SDL_GetError());
    host->m_glContext = ctx;
    g_sdl->SDL_GL_MakeCurrent(window, ctx);
    g_sdl->SDL_GL_SetSwapInterval(1);

    auto renderer = GlRenderer::Create();
    if (!renderer) return Fail(renderer.error());
    host->m_renderer = std::move(*renderer);
    auto target = GlTarget::Create(o.width, o.height, o.samples);
    if (!target) return Fail(target.error());
    host->m_target = std::move(*target);

    Screen::SetSize(o.width, o.height);
    float ddpi = 0;
    if (g_sdl->SDL_GetDisplayDPI(0, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) Screen::SetDpi(ddpi);
    Screen::SetDeviceOrientation(o.height >= o.width ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft);
    UiBatcher::InstallHooks();
    // The UI's layout pass runs first in the Render phase, then this host draws.
    UiSystem::Install();
    WindowHost* self = host.get();
    // The host is on the heap, so self stays valid when the unique_ptr is moved to the caller. The
    // id returned is what the destructor needs to take the callback out again.
    host->m_renderSystem = engine->AddSystem(FramePhase::Render, [self] { self->DrawFrame(); });
    g_sdl->SDL_StartTextInput();
    return host;
}

// Called by the engine, not by the owner's loop. It draws into m_target and leaves the window
// alone, so Present and Capture can both use the finished frame afterwards.
void WindowHost::DrawFrame() {
    g_sdl->SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), static_cast<SDL_GLContext>(m_glContext));
    UiBatcher::Build(m_ui);
    m_renderer->Render(m_width, m_height, &m_ui, m_target->framebuffer());
}

void WindowHost::Present() {
    auto* window = static_cast<SDL_Window*>(m_window);
    g_sdl->SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(m_glContext));
    int dw = 0, dh = 0;
    g_sdl->SDL_GL_GetDrawableSize(window, &dw, &dh);
    // Resolve multisampling into the single-sample copy, then scale that into the window.
    const float s = std::min(float(dw) / float(m_width), float(dh) / float(m_height));
    // The smaller ratio fits the whole picture in. For a 1080 × 1920 screen in a drawable of 1000
    // × 960, s is 0.5, so the picture is 540 × 960 at x 230, y 0, with bars left and right.
    const int w = int(float(m_width) * s), h = int(float(m_height) * s);
    const int x = (dw - w) / 2, y = (dh - h) / 2;
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, dw, dh);
    // A scissor left on by drawing would clip both the clear, which paints the bars, and the blit.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL does not allow a multisampled blit to change size, which is why the scaled copy reads the
    // resolved framebuffer.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_target->resolvedFramebuffer());
    glBlitFramebuffer(0, 0, m_width, m_height, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    g_sdl->SDL_GL_SwapWindow(window);
}

RgbaImage WindowHost::Capture() {
    g_sdl->SDL_GL_MakeCurrent(static_cast<SDL_Window*>(m_window), static_cast<SDL_GLContext>(m_glContext));
    return m_target->Read();
}

Result<void> WindowHost::SavePng(const std::string& path) { return WritePng(path, Capture()); }

Vec2 WindowHost::WindowToScreen(Vec2 p) const {
    int ww = 0, wh = 0;
    g_sdl->SDL_GetWindowSize(static_cast<SDL_Window*>(m_window), &ww, &wh);
    // A window without area would give a scale of zero and a division by it, so the point goes
    // back unchanged.
    if (ww <= 0 || wh <= 0) return p;
    // Mouse positions use the units of this size, which may differ from the drawable pixels in
    // Present. With a 1080 × 1920 screen in a 1000 × 960 window, s is 0.5 and ox 230, so (500,
    // 480) becomes (540, 960). Points in the bars are not clamped: x 0 becomes -460.
    const float s = std::min(float(ww) / float(m_width), float(wh) / float(m_height));
    const float ox = (float(ww) - float(m_width) * s) * 0.5f, oy = (float(wh) - float(m_height) * s) * 0.5f;
    // Window rows run downwards; screen pixels count up from the bottom.
    return {(p.x - ox) / s, float(m_height) - (p.y - oy) / s};
}

Vec2 WindowHost::SecondFinger(Vec2 screen) const {
    const Vec2 centre(float(m_width) * 0.5f, float(m_height) * 0.5f);
    switch (m_second) {
        // Reflects through the centre: on 1080 × 1920, (300, 500) gives (1080, 1920) - (300, 500)
        // = (780, 1420), so moving the first finger outwards spreads the two.
        case SecondFingerMode::Mirror: return centre * 2.0f - screen;
        case SecondFingerMode::Offset: return screen + m_offset;
        case SecondFingerMode::None: break;
    }
    return screen;
}

void WindowHost::MouseDown(Vec2 window, SecondFingerMode mode) {
    const Vec2 p = WindowToScreen(window);
    Input::MouseMove(p);
    if (m_fingerDown) return;
    m_fingerDown = true;
    m_moves = 0;
    // Fixed until release, so letting go of Ctrl or Shift in mid-drag does not change the gesture.
    m_second = mode;
    Input::FingerDown(kFirstFinger, p);
    Log::Info("WindowHost: finger {0} down at {1}", kFirstFinger, ScriptPoint(p));
    if (m_second != SecondFingerMode::None) {
        Input::FingerDown(kSecondFinger, SecondFinger(p));
        Log::Info("WindowHost: finger {0} down at {1}", kSecondFinger, ScriptPoint(SecondFinger(p)));
    }
}

void WindowHost::MouseMove(Vec2 window) {
    const Vec2 p = WindowToScreen(window);
    Input::MouseMove(p);
    if (!m_fingerDown) return;
    ++m_moves;
    Input::FingerMove(kFirstFinger, p);
    if (m_second != SecondFingerMode::None) Input::FingerMove(kSecondFinger, SecondFinger(p));
}

void WindowHost::MouseUp(Vec2 window) {
    const Vec2 p = WindowToScreen(window);
    Input::MouseMove(p);
    if (!m_fingerDown) return;
    m_fingerDown = false;
    Input::FingerUp(kFirstFinger, p);
    Log::Info("WindowHost: finger {0} up at {1} after {2} moves", kFirstFinger, ScriptPoint(p), m_moves);
    // The second finger's place still depends on m_second, so the mode is cleared only after it
    // has been lifted.
    if (m_second != SecondFingerMode::None) {
        Input::FingerUp(kSecondFinger, SecondFinger(p));
        Log::Info("WindowHost: finger {0} up at {1} after {2} moves", kSecondFinger, ScriptPoint(SecondFinger(p)),
                  m_moves);
    }
    m_second = SecondFingerMode::None;
}

// Puts the two fingers down on the first step and afterwards only changes the distance aimed at;
// WheelRest, called once per PumpEvents, does the moving. Several steps in one pump thus become a
// single move.
void WindowHost::Wheel(Vec2 window, float y, uint64_t ticks) {
    if (y == 0) return;
    m_wheel.last = ticks;
    if (!m_wheel.active) {
        // The fingers go down in one frame and spread from the next on, so that the
        // frame of their Began already has them where they started.
        m_wheel.active = true;
        m_wheel.fresh = true;
        // Taken on the first step only: the pinch stays about this point though the pointer may
        // move on.
        m_wheel.centre = WindowToScreen(window);
        m_wheel.distance = m_wheel.target = float(m_width) * kWheelStartShare;
        for (int i = 0; i < 2; ++i) {
            const Vec2 at = m_wheel.centre + Vec2((i == 0 ? -0.5f : 0.5f) * m_wheel.distance, 0);
            Input::FingerDown(kWheelFingers + i, at);
        }
        Log::Info("WindowHost: wheel pinch at {0}", ScriptPoint(m_wheel.centre));
    }
    // The fingers never meet: they stop one step apart.
    const float step = float(m_width) * kWheelStartShare * kWheelStepShare;
    // With width 1080 a step is 33.75: y = 1 raises the starting 270 to 303.75, and turning the
    // other way stops at 33.75. There is no upper limit.
    m_wheel.target = std::max(step, m_wheel.target + y * step);
}

void WindowHost::WheelRest(uint64_t ticks) {
    if (!m_wheel.active) return;
    auto finger = [&](int i) { return m_wheel.centre + Vec2((i == 0 ? -0.5f : 0.5f) * m_wheel.distance, 0); };
    // The difference is unsigned, so ticks must not be earlier than the last wheel step. The
    // fingers lift where they were last placed.
    if (ticks - m_wheel.last >= kWheelRestMs) {
        for (int i = 0; i < 2; ++i) Input::FingerUp(kWheelFingers + i, finger(i));
        Log::Info("WindowHost: wheel pinch ended {0} pixels apart", int(std::lround(m_wheel.distance)));
        m_wheel.active = false;
        return;
    }
    // fresh holds back the first move until the next call; afterwards an unchanged distance sends
    // nothing.
    if (m_wheel.fresh || m_wheel.target == m_wheel.distance) {
        m_wheel.fresh = false;
        return;
    }
    m_wheel.distance = m_wheel.target;
    for (int i = 0; i < 2; ++i) Input::FingerMove(kWheelFingers + i, finger(i));
}

Result<std::string> WindowHost::SaveShot() {
    const std::string folder = Files::Join(Files::DataPath(), "shots");
    if (auto made = Files::MakeDirs(folder); !made) return Fail(made.error());
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // The time is only exact to the second, so the counter keeps two pictures taken within one
    // second apart. It counts attempts, failed saves included.
    const std::string path = Files::Join(folder, std::string("shot-") + stamp + "-" + std::to_string(++m_shots) + ".png");
    if (auto saved = SavePng(path); !saved) return Fail(saved.error());
    return path;
}

void WindowHost::Key(int sym, bool repeat) {
    // A held key repeats for editing, never for the application's events.
    if (repeat && sym != SDLK_BACKSPACE) return;
    switch (sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER: Input::PressKey(KeyCode::Return); break;
        case SDLK_BACKSPACE: Input::PressKey(KeyCode::Backspace); break;
        case SDLK_ESCAPE: Input::PressKey(KeyCode::Escape); break;
        case SDLK_TAB: Input::PressKey(KeyCode::Tab); break;
        case SDLK_F5:
            if (Application::isPaused()) {
                Log::Info("WindowHost: resume");
                Application::Resume();
            } else {
                Log::Info("WindowHost: pause");
                Application::Pause();
            }
            break;
        case SDLK_F6:
            Log::Info("WindowHost: low memory");
            Application::NotifyLowMemory();
            break;
        case SDLK_F12:
            if (auto shot = SaveShot()) Log::Info("WindowHost: picture {0}", *shot);
            else Log::Error("WindowHost: picture: {0}", shot.error());
            break;
        default: break;
    }
}

// Drains the queue, then lets held keys and the wheel act once per call, even when no event came.
// Closing only sets a flag: the remaining events are still handled, and later calls return false
// too.
bool WindowHost::PumpEvents() {
    SDL_Event e;
    while (g_sdl->SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: m_closed = true; break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) m_closed = true;
                break;
            case SDL_MOUSEBUTTONDOWN: {
                const Uint8 b = e.button.button;
                if ((b != SDL_BUTTON_LEFT && b != SDL_BUTTON_RIGHT) || m_fingerDown) break;
                const SDL_Keymod mods = g_sdl->SDL_GetModState();
                SecondFingerMode mode = b == SDL_BUTTON_RIGHT || (mods & (KMOD_CTRL | KMOD_GUI)) ? SecondFingerMode::Mirror
                                        : (mods & KMOD_SHIFT)                                    ? SecondFingerMode::Offset
                                                                                                 : SecondFingerMode::None;
                m_pressButton = b;
                MouseDown({float(e.button.x), float(e.button.y)}, mode);
                break;
            }
            case SDL_MOUSEBUTTONUP:
                // Releasing a button other than the one that started the drag leaves the finger
                // down.
                if (m_fingerDown && e.button.button == m_pressButton) MouseUp({float(e.button.x), float(e.button.y)});
                break;
            case SDL_MOUSEMOTION: MouseMove({float(e.motion.x), float(e.motion.y)}); break;
            case SDL_MOUSEWHEEL: {
                const bool sideways = e.wheel.preciseX != 0 || (g_sdl->SDL_GetModState() & KMOD_SHIFT);
                if (sideways) {
                    Input::MouseScroll({e.wheel.preciseX != 0 ? e.wheel.preciseX : e.wheel.preciseY, 0});
                    break;
                }
                int mx = 0, my = 0;
                g_sdl->SDL_GetMouseState(&mx, &my);
                // SDL gives opposite signs when the system reverses scrolling; turning them back
                // makes y positive away from the user, so a flipped -1 reaches Wheel as 1.
                const float y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
                Wheel({float(mx), float(my)}, y, g_sdl->SDL_GetTicks64());
                break;
            }
            case SDL_TEXTINPUT: Input::TypeText(e.text.text); break;
            case SDL_KEYDOWN:
                Key(e.key.keysym.sym, e.key.repeat != 0);
                break;
            default: break;
        }
    }
    WalkArCamera();
    WheelRest(g_sdl->SDL_GetTicks64());
    return !m_closed;
}

void WindowHost::WalkArCamera() {
    const uint32_t now = g_sdl->SDL_GetTicks();
    // The first call has no earlier time and gives 0. The cap keeps a stall from becoming a leap:
    // after 2 s without a call the camera moves as for 0.1 s.
    const float dt = m_lastWalk ? std::min(float(now - m_lastWalk) / 1000.0f, 0.1f) : 0.0f;
    // Stored before the early returns, so time without a session is not added to the first walk in
    // one.
    m_lastWalk = now;
    SimulatedArProvider* sim = ArDevice::Simulated();
    if (!sim || !ARSession::current() || dt <= 0) return;
    const Uint8* k = g_sdl->SDL_GetKeyboardState(nullptr);
    auto axis = [&](SDL_Scancode plus, SDL_Scancode minus) { return float(k[plus] != 0) - float(k[minus] != 0); };
    const float forward = axis(SDL_SCANCODE_W, SDL_SCANCODE_S), right = axis(SDL_SCANCODE_D, SDL_SCANCODE_A);
    const float turn = axis(SDL_SCANCODE_RIGHT, SDL_SCANCODE_LEFT), tilt = axis(SDL_SCANCODE_UP, SDL_SCANCODE_DOWN);
    if (forward == 0 && right == 0 && turn == 0 && tilt == 0) return;
    // The factors are speeds per second: at dt 0.016, W moves 0.016 forward and the right arrow
    // turns 0.96 degrees.
    sim->Walk(forward * dt, right * dt, turn * 60 * dt, tilt * 45 * dt);
}

}  // namespace vistel
