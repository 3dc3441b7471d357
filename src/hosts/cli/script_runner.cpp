/*
 * Turns parsed script steps into simulated touches, device calls and waits, and follows them to
 * their end. Poll drives this: it logs a step, lets Begin start it, keeps the Check that Begin
 * returns and calls it until it yields true, then moves on; an error from Begin or the Check goes
 * to Fail and ends the run for good. Begin gets touch positions from TouchPoint for object paths
 * and from OnScreen or ToScreen for written points, all with the origin at the bottom left. A
 * LogWatch joins the log's handlers when the runner is built and is armed while a `wait log` step
 * runs.
 */
#include "hosts/cli/script_runner.h"

#include <cmath>
#include <mutex>

#include "hosts/cli/stages.h"
#include "platform/ar/ar_script.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/device/application.h"
#include "platform/device/network.h"
#include "platform/input/input.h"
#include "platform/input/screen.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"
#include "platform/ui/ui_pointer.h"

namespace vistel::cli {

// Watches the log for a text, from the moment it is armed; the log may be written from
// any thread.
class LogWatch : public LogHandler {
public:
    // Puts the watch in front of the current handler and keeps that one in m_next, so messages
    // still reach it.
    static std::shared_ptr<LogWatch> Install() {
        auto w = std::make_shared<LogWatch>();
        w->m_next = Log::Handler();
        Log::SetHandler(w);
        return w;
    }
    void Uninstall() {
        // If another handler was installed on top since, the chain is left as it is: putting
        // m_next back would drop that newer handler.
        if (Log::Handler().get() == this) Log::SetHandler(m_next);
    }
    void Arm(std::string text) {
        std::lock_guard lock(m_mutex);
        m_text = std::move(text);
        m_seen = false;
    }
    void Disarm() { Arm({}); }
    bool Seen() const {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    void Message(LogType type, const std::string& text) override {
        Look(text);
        if (m_next) m_next->Message(type, text);
    }
    void Exception(const std::string& text) override {
        Look(text);
        if (m_next) m_next->Exception(text);
    }

private:
    // A match latches m_seen until the next Arm, so a text logged between two polls is not missed.
    // An empty text means disarmed; without that test find would match every message. The lock
    // ends with this call, so m_next runs without it.
    void Look(const std::string& text) {
        std::lock_guard lock(m_mutex);
        if (!m_text.empty() && !m_seen && text.find(m_text) != std::string::npos) m_seen = true;
    }
    mutable std::mutex m_mutex;
    std::string m_text;
    bool m_seen = false;
    std::shared_ptr<LogHandler> m_next;
};

namespace {

using Kind = ScriptStep::Kind;

// Two fingers of a two-finger move stand this far apart (logical pixels).
constexpr float kPan2Spacing = 200;

std::string PointText(double x, double y) { return ToText(x) + " " + ToText(y); }

// Checks a script point and converts it; the edges themselves count as on screen, so x may equal
// the width. Errors give the coordinates as written in the script.
Result<Vec2> OnScreen(double x, double y) {
    if (x < 0 || y < 0 || x > Screen::width() || y > Screen::height())
        return vistel::Fail(PointText(x, y) + " is off the screen (" + std::to_string(Screen::width()) + "x" +
                            std::to_string(Screen::height()) + ")");
    return ScriptRunner::ToScreen(x, y);
}

// An object counts as below itself.
bool Below(const Object* o, const Object* ancestor) {
    for (; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

// The object at that path, active or not.
Object* FindAny(const std::string& path) {
    if (Object* o = Find(path)) return o;
    Object* found = nullptr;
    ForEachObject([&](Object& o) {
        // A path without a slash also matches a bare object name; with several matches the first
        // one visited wins. Reaching inactive objects here lets TouchPoint report "not active"
        // instead of "no object".
        if (!found && (o.Path() == path || (path.find('/') == std::string::npos && o.name() == path))) found = &o;
    });
    return found;
}

// Where a person would touch the object: the centre of its screen rectangle, or of the
// projection of a 3D object's renderers; an error when it is gone, off or covered.
Result<Vec2> TouchPoint(const std::string& path) {
    Object* o = FindAny(path);
    if (!o) return vistel::Fail("no object '" + path + "'");
    if (!o->activeInHierarchy()) return vistel::Fail("'" + path + "' is not active");
    std::optional<Vec2> at = UiPointer::ScreenCenter(o);
    // Noted before the projection below fills `at`, since the cover test at the end treats UI and
    // 3D objects differently.
    const bool ui = at.has_value();
    if (!ui) {
        Camera* camera = Camera::main();
        bool any = false;
        Bounds box;
        for (Renderer* r : o->GetComponentsInChildren<Renderer>()) {
            if (!r->isActiveAndEnabled()) continue;
            // The first enabled renderer sets the box instead of growing it, so the default box
            // never counts towards the centre.
            if (any) box.Encapsulate(r->bounds());
            else box = r->bounds();
            any = true;
        }
        if (!any) return vistel::Fail("'" + path + "' has neither a screen rectangle nor a renderer to touch");
        if (!camera) return vistel::Fail("'" + path + "' is a 3D object and no camera shows it");
        Vec3 p = camera->WorldToScreenPoint(box.center);
        // Tested before x and y are used, because a point behind the camera can still project to a
        // position that looks valid.
        if (p.z <= 0) return vistel::Fail("'" + path + "' is behind the camera");
        at = Vec2(p.x, p.y);
    }
    const Vec2 s = *at;
    if (s.x < 0 || s.y < 0 || s.x > float(Screen::width()) || s.y > float(Screen::height()))
        return vistel::Fail("'" + path + "' is not on screen (its centre is at " +
                            PointText(s.x, Screen::height() - s.y) + ")");
    Object* hit = EventSystem::RaycastTop(s);
    if (ui && !hit) return vistel::Fail("'" + path + "' takes no touches: nothing there receives pointer events");
    // For a UI object the topmost hit may be the object, a child or an ancestor: a label inside
    // "Canvas/Panel/Button" or the Panel around it passes, a sibling drawn over it does not. For a
    // 3D object any hit means covered, and no hit is fine.
    if (hit && (!ui || !(Below(hit, o) || Below(o, hit))))
        return vistel::Fail("'" + path + "' is covered by '" + hit->Path() + "'");
    return s;
}

bool TouchesDone() { return !Input::SimulationPending(); }

}  // namespace

ScriptRunner::ScriptRunner(Script script, Host host)
    : m_script(std::move(script)), m_host(std::move(host)), m_log(LogWatch::Install()) {}

ScriptRunner::~ScriptRunner() { m_log->Uninstall(); }

// Flips y without a range check: on a screen 800 high, y 100 becomes 700. Callers that need the
// point on screen go through OnScreen.
Vec2 ScriptRunner::ToScreen(double x, double y) { return Vec2(float(x), float(Screen::height() - y)); }

std::string ScriptRunner::Current() const {
    // Also empty after a failure, since Fail clears m_running; Error() then names the step.
    if (!m_running || m_next >= m_script.steps.size()) return {};
    const ScriptStep& s = m_script.steps[m_next];
    return m_script.Where(s.line) + s.shown;
}

// m_next stays on the failed step, so Done() remains false. Inside the class this name hides the
// free function, hence vistel::Fail in Begin.
void ScriptRunner::Fail(const ScriptStep& step, const std::string& why) {
    m_failed = true;
    m_running = false;
    m_error = m_script.Where(step.line) + step.shown + ": " + why;
}

void ScriptRunner::Poll() {
    while (!m_failed && m_next < m_script.steps.size()) {
        const ScriptStep& step = m_script.steps[m_next];
        if (!m_running) {
            // Logged before Begin arms the watch, so a `wait log` step is not satisfied by its own
            // announcement.
            Log::Info("vistel: {0}{1}", m_script.Where(step.line), step.shown);
            auto begun = Begin(step);
            if (!begun) return Fail(step, begun.error());
            m_check = std::move(*begun);
            m_running = true;
        }
        // Runs in the same Poll as Begin, too, which lets steps that finish at once follow one
        // another without a frame between them.
        Result<bool> finished = m_check();
        if (!finished) return Fail(step, finished.error());
        if (!*finished) return;
        m_running = false;
        m_check = nullptr;
        // Stops the search once the step is over; a later `wait log` starts afresh with its own
        // text.
        m_log->Disarm();
        ++m_next;
    }
}

// Starts the step and returns the test for its end; cases that break out of the switch are
// finished at once. The lambdas capture by value because they run on later frames, after Begin has
// returned. The numbers are read by position without a count check, so the step must carry all
// that its kind needs.
Result<ScriptRunner::Check> ScriptRunner::Begin(const ScriptStep& step) {
    const auto& n = step.numbers;
    const int64_t frame = Time::frameCount();
    auto afterFrames = [frame](int64_t count) -> Check {
        // Begun at frame 120 with count 1, this is false in the same Poll and true from frame 121
        // on. A count of 0 finishes at once.
        return [frame, count]() -> Result<bool> { return Time::frameCount() >= frame + count; };
    };
    auto touches = []() -> Result<bool> { return TouchesDone(); };
    switch (step.kind) {
        case Kind::WaitStage: {
            Stages* stages = m_host.stages;
            if (!stages) return vistel::Fail("this run has no stages");
            // Looked at from the next frame on, which has taken in what the steps before
            // did (a link is read, a tapped tile starts its product): the stage as it
            // holds since this step began, not as it held before (stages.h).
            return Check([stages, name = step.text, frame]() -> Result<bool> {
                return Time::frameCount() > frame && stages->Holds(name);
            });
        }
        case Kind::WaitSeconds: {
            // A hair of slack, so that 30 frames of 1/60 s make half a second.
            const double until = Time::time() + n[0] - 1e-9;
            return Check([until]() -> Result<bool> { return Time::time() >= until; });
        }
        case Kind::WaitLog: {
            m_log->Arm(step.text);
            auto log = m_log;
            return Check([log]() -> Result<bool> { return log->Seen(); });
        }
        case Kind::WaitFrames: return afterFrames(int64_t(n[0]));
        case Kind::TapObject:
        case Kind::HoldObject: {
            // The position is taken once, as the step begins; the finger does not follow an object
            // that moves during a hold.
            auto at = TouchPoint(step.text);
            if (!at) return vistel::Fail(at.error());
            const Vec2 p = *at;
            if (step.kind == Kind::TapObject) Input::SimulateTap(p);
            else Input::SimulateGesture({[p](float) { return p; }}, n[0]);
            return Check(touches);
        }
        case Kind::TapPoint:
        case Kind::HoldPoint: {
            auto at = OnScreen(n[0], n[1]);
            if (!at) return vistel::Fail(at.error());
            const Vec2 p = *at;
            if (step.kind == Kind::TapPoint) Input::SimulateTap(p);
            else Input::SimulateGesture({[p](float) { return p; }}, n[2]);
            return Check(touches);
        }
        case Kind::Drag: {
            auto from = OnScreen(n[0], n[1]);
            auto to = OnScreen(n[2], n[3]);
            if (!from) return vistel::Fail(from.error());
            if (!to) return vistel::Fail(to.error());
            Input::SimulateDrag(*from, *to, n[4]);
            return Check(touches);
        }
        case Kind::Pinch: {
            // Two fingers on the horizontal line through the centre, their distance going from D0 to D1.
            const double wide = std::max(n[2], n[3]) / 2;
            for (double dx : {-wide, wide})
                if (auto at = OnScreen(n[0] + dx, n[1]); !at) return vistel::Fail(at.error());
            const Vec2 c = ToScreen(n[0], n[1]);
            const float d0 = float(n[2]), d1 = float(n[3]);
            auto finger = [c, d0, d1](float side) {
                // t runs from 0 at D0 to 1 at D1: going from 100 to 300, at t 0.5 the distance is
                // 200 and the fingers are 100 either side of the centre.
                return [c, d0, d1, side](float t) { return c + Vec2(side * (d0 + (d1 - d0) * t) / 2, 0); };
            };
            Input::SimulateGesture({finger(-1), finger(1)}, n[4]);
            return Check(touches);
        }
        case Kind::Twist: {
            // Two fingers at distance D about the centre, turning from A0 to A1 degrees
            // (counter-clockwise as seen on the screen; 0: the first finger to the right).
            const double r = n[2] / 2;
            // The corners of the square around the circle must be on screen, whatever the angles,
            // so no turn can take a finger off it.
            for (double dx : {-r, r})
                for (double dy : {-r, r})
                    if (auto at = OnScreen(n[0] + dx, n[1] + dy); !at) return vistel::Fail(at.error());
            const Vec2 c = ToScreen(n[0], n[1]);
            const double a0 = n[3], a1 = n[4];
            auto finger = [c, r, a0, a1](double offset) {
                return [c, r, a0, a1, offset](float t) {
                    // acos(-1) is pi. As y grows upwards here, rising angles turn
                    // counter-clockwise: with D 200, the first finger is 100 right of the centre
                    // at 0 degrees and 100 above it at 90, the second always opposite.
                    const double a = (a0 + (a1 - a0) * t + offset) * std::acos(-1.0) / 180.0;
                    return c + Vec2(float(r * std::cos(a)), float(r * std::sin(a)));
                };
            };
            Input::SimulateGesture({finger(0), finger(180)}, n[5]);
            return Check(touches);
        }
        case Kind::Pan2: {
            const double half = kPan2Spacing / 2;
            // Checks both fingers at the start (n[0], n[1]) and at the end (n[2], n[3]); X0 and X1
            // must therefore be at least 100 from the left and right edges.
            for (int end = 0; end < 2; ++end)
                for (double side : {-half, half})
                    if (auto at = OnScreen(n[size_t(2 * end)] + side, n[size_t(2 * end + 1)]); !at)
                        return vistel::Fail(at.error());
            const Vec2 from = ToScreen(n[0], n[1]), to = ToScreen(n[2], n[3]);
            auto finger = [from, to](float side) {
                return [from, to, side](float t) { return from + (to - from) * t + Vec2(side * kPan2Spacing / 2, 0); };
            };
            Input::SimulateGesture({finger(-1), finger(1)}, n[4]);
            return Check(touches);
        }
        case Kind::Key:
            Input::PressKey(step.key);
            return afterFrames(1);
        case Kind::Type: {
            Object* selected = EventSystem::currentSelectedGameObject();
            InputField* field = selected ? selected->GetComponent<InputField>() : nullptr;
            // TypeText is given no target, so the focus is checked first and a missing one fails
            // the step.
            if (!field || !field->isFocused()) return vistel::Fail("no text input has the focus (tap one first)");
            Input::TypeText(step.text);
            return afterFrames(1);
        }
        case Kind::Screenshot: {
            if (!m_host.picture) return vistel::Fail("this run draws no pictures");
            auto picture = m_host.picture;
            return Check([frame, picture, file = step.text]() -> Result<bool> {
                // Waits for a later frame, so that the picture can show what the steps before it
                // did. A failed write is returned from the Check and ends the script through Poll.
                if (Time::frameCount() <= frame) return false;
                if (auto written = picture(file); !written) return vistel::Fail(written.error());
                Log::Info("vistel: picture {0}", file);
                return true;
            });
        }
        case Kind::Link: Application::ActivateDeepLink(step.text); break;
        case Kind::Pause:
            // Pausing twice, or resuming while not paused, fails the script instead of being
            // ignored.
            if (!Application::Pause()) return vistel::Fail("the application is paused already");
            break;
        case Kind::Resume:
            if (!Application::Resume()) return vistel::Fail("the application is not paused");
            break;
        case Kind::LowMemory: Application::NotifyLowMemory(); break;
        case Kind::Network:
            Network::SetReachability(Network::Parse(step.text));
            Log::Info("vistel: network {0} from now on", step.text);
            break;
        case Kind::Ar: {
            auto started = ArScript::Run(step.ar);
            if (!started) return vistel::Fail(started.error());
            ArScript::Finished finished = std::move(*started);
            // An empty function means the AR step has nothing to wait for; otherwise it is asked
            // in every Poll until it reports the end.
            if (!finished) break;
            return Check([finished]() -> Result<bool> { return finished(); });
        }
    }
    return Check([]() -> Result<bool> { return true; });
}

}  // namespace vistel::cli
