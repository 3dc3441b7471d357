/*
 * Collects raw finger, mouse, text and key events in a queue and turns them into one consistent
 * snapshot per frame, which the getters read. Install hooks BeginFrame into the engine's input
 * phase; there running gestures first add their events, then TakeSnapshot consumes the queue. An
 * event that would hide a state change within the same frame is held back, with later ones of the
 * same finger or button, for the next snapshot. Simulated fingers use the same queue as real ones,
 * with ids from kSimulatedFingerBase upwards.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <memory>

#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace vistel {

std::vector<Input::Raw> Input::s_queue;
std::vector<Touch> Input::s_touches;
std::vector<Input::Gesture> Input::s_gestures;
int Input::s_nextSimulated = Input::kSimulatedFingerBase;
Vec2 Input::s_mousePosition{0, 0};
Vec2 Input::s_scroll{0, 0};
bool Input::s_mousePresent = false;
bool Input::s_mouseHeld[Input::kMouseButtons] = {};
bool Input::s_mouseDown[Input::kMouseButtons] = {};
bool Input::s_mouseUp[Input::kMouseButtons] = {};
std::string Input::s_text;
std::vector<KeyCode> Input::s_keys;
const void* Input::s_installedOn = nullptr;

namespace {
// Lives inside the installed system: expires when that engine (and its systems) is gone,
// so a new engine, even one at the same address, gets the system again.
std::weak_ptr<int> g_installToken;

bool Ends(TouchPhase p) { return p == TouchPhase::Ended || p == TouchPhase::Canceled; }
bool ValidButton(int b) { return b >= 0 && b < Input::kMouseButtons; }
}  // namespace

const char* ToString(TouchPhase p) {
    switch (p) {
        case TouchPhase::Began: return "Began";
        case TouchPhase::Moved: return "Moved";
        case TouchPhase::Stationary: return "Stationary";
        case TouchPhase::Ended: return "Ended";
        case TouchPhase::Canceled: return "Canceled";
    }
    return "Began";
}

Touch Input::GetTouch(int index) {
    if (index < 0 || index >= touchCount()) {
        Log::Error("Input.GetTouch: index {0} out of range ({1} touches)", index, touchCount());
        return {};
    }
    return s_touches[size_t(index)];
}

// The range check comes first, so an invalid button answers false without touching the array.
bool Input::GetMouseButton(int b) { return ValidButton(b) && s_mouseHeld[b]; }
bool Input::GetMouseButtonDown(int b) { return ValidButton(b) && s_mouseDown[b]; }
bool Input::GetMouseButtonUp(int b) { return ValidButton(b) && s_mouseUp[b]; }
bool Input::GetKeyDown(KeyCode key) { return std::find(s_keys.begin(), s_keys.end(), key) != s_keys.end(); }

void Input::Push(Kind kind, int id, Vec2 v, std::string text, KeyCode key) {
    s_queue.push_back(Raw{kind, id, v, std::move(text), key});
}
void Input::FingerDown(int id, Vec2 p) { Push(Kind::Down, id, p); }
void Input::FingerMove(int id, Vec2 p) { Push(Kind::Move, id, p); }
void Input::FingerUp(int id, Vec2 p) { Push(Kind::Up, id, p); }
void Input::FingerCancel(int id) { Push(Kind::Cancel, id); }
void Input::MouseMove(Vec2 p) { Push(Kind::MouseMove, 0, p); }
void Input::MouseButton(int button, bool down) {
    // Dropped here because TakeSnapshot uses the button as an array index without checking it
    // again.
    if (!ValidButton(button)) return;
    Push(down ? Kind::MouseDown : Kind::MouseUp, button);
}
void Input::MouseScroll(Vec2 delta) { Push(Kind::Scroll, 0, delta); }
void Input::TypeText(std::string utf8) { Push(Kind::Text, 0, {0, 0}, std::move(utf8)); }
void Input::PressKey(KeyCode key) { Push(Kind::Key, 0, {0, 0}, {}, key); }

int Input::SimulateTap(Vec2 p) {
    int id = s_nextSimulated++;
    FingerDown(id, p);
    FingerUp(id, p);  // held back to the next snapshot by the rule that Began is always seen
    return id;
}

int Input::SimulateGesture(std::vector<FingerPath> fingers, double seconds) {
    // Finger i of the gesture gets id + i. The next free number moves on by the finger count, so
    // gestures running at the same time do not share ids.
    const int id = s_nextSimulated;
    if (fingers.empty()) {
        Log::Error("Input.SimulateGesture: a gesture needs a finger");
        return id;
    }
    s_nextSimulated += int(fingers.size());
    s_gestures.push_back({id, std::move(fingers), seconds});
    return id;
}

int Input::SimulateDrag(Vec2 from, Vec2 to, double seconds) {
    return SimulateGesture({[from, to](float t) { return from + (to - from) * t; }}, seconds);
}

bool Input::SimulationPending() {
    if (!s_gestures.empty()) return true;
    // A tap's held-back Up waits here between snapshots. The comparison needs the finger kinds to
    // come no later than Cancel in Kind; other kinds use the id for something else.
    for (auto& r : s_queue)
        if (r.id >= kSimulatedFingerBase && r.kind <= Kind::Cancel) return true;
    // A touch that has ended stays listed for one more snapshot but no longer counts as pending.
    for (auto& t : s_touches)
        if (t.fingerId >= kSimulatedFingerBase && !Ends(t.phase)) return true;
    return false;
}

void Input::Install() {
    Engine* e = Engine::TryGet();
    if (!e) {
        Log::Error("Input.Install: no engine is running");
        return;
    }
    if (!g_installToken.expired() && s_installedOn == e) return;
    auto token = std::make_shared<int>(0);
    g_installToken = token;
    s_installedOn = e;
    // The stored lambda holds the only lasting copy of the token, so the weak pointer expires when
    // the engine drops its systems.
    e->AddSystem(FramePhase::Input, [token] { BeginFrame(); });
}

void Input::BeginFrame() {
    // Must run before the snapshot, so that gesture events show in the same frame.
    FeedGestures();
    TakeSnapshot();
}

void Input::FeedGestures() {
    // Progress follows real time, not frame count: a one-second drag first seen at 10.0 s is at
    // 0.25 when the frame comes at 10.25 s.
    const double now = Time::realtimeSinceStartup();
    for (auto& g : s_gestures) {
        const int n = int(g.fingers.size());
        // A negative start marks a gesture not yet begun; its clock starts with the first frame
        // that sees it, not with the SimulateGesture call.
        if (g.start < 0) {
            g.start = now;
            for (int i = 0; i < n; ++i) FingerDown(g.id + i, g.fingers[size_t(i)](0));
            continue;
        }
        if (g.reached) {
            for (int i = 0; i < n; ++i) FingerUp(g.id + i, g.fingers[size_t(i)](1));
            g.seconds = -1;  // done
            continue;
        }
        // A duration of 0 goes straight to the end and avoids a division by zero. Such a gesture
        // still takes three frames: down, move to the end, up.
        double t = g.seconds <= 0 ? 1.0 : (now - g.start) / g.seconds;
        if (t >= 1) {
            t = 1;
            // The lift waits for the next frame, so the end position is seen as a move before the
            // finger goes up.
            g.reached = true;
        }
        for (int i = 0; i < n; ++i) FingerMove(g.id + i, g.fingers[size_t(i)](float(t)));
    }
    std::erase_if(s_gestures, [](const Gesture& g) { return g.reached && g.seconds < 0; });
}

void Input::TakeSnapshot() {
    // Ended touches were visible for one whole snapshot and leave now, before new events, so a
    // finger may come down again under the same id.
    std::erase_if(s_touches, [](const Touch& t) { return Ends(t.phase); });
    // Touches from earlier frames keep the first places because new ones are appended, so
    // before[i] matches s_touches[i] in the last loop.
    const size_t carried = s_touches.size();
    std::vector<Vec2> before;
    before.reserve(carried);
    for (auto& t : s_touches) {
        before.push_back(t.position);
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0, 0};
    }
    // Down, up, scroll, text and keys last one snapshot; s_mouseHeld carries over.
    for (int b = 0; b < kMouseButtons; ++b) s_mouseDown[b] = s_mouseUp[b] = false;
    s_scroll = {0, 0};
    s_text.clear();
    s_keys.clear();

    std::vector<Raw> held;
    std::vector<int> blocked;
    bool mouseBlocked[kMouseButtons] = {};
    auto find = [](int id) -> Touch* {
        for (auto& t : s_touches)
            if (t.fingerId == id) return &t;
        return nullptr;
    };
    auto isBlocked = [&](int id) { return std::find(blocked.begin(), blocked.end(), id) != blocked.end(); };

    std::vector<Raw> queue = std::move(s_queue);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    s_queue.clear();
    for (auto& e : queue) {
        switch (e.kind) {
            case Kind::Down:
            case Kind::Move:
            case Kind::Up:
            case Kind::Cancel: {
                // Once one event of a finger is held, its later ones must wait too, or they would
                // overtake it.
                if (isBlocked(e.id)) {
                    held.push_back(std::move(e));
                    break;
                }
                Touch* t = find(e.id);
                if (!t) {
                    if (e.kind == Kind::Down) s_touches.push_back(Touch{e.id, e.v, {0, 0}, TouchPhase::Began});
                    break;  // moves and ups of an unknown finger mean nothing
                }
                const bool endsNow = e.kind == Kind::Up || e.kind == Kind::Cancel;
                // Down and Up fed together show as Began now and Ended in the next snapshot.
                // Likewise a Down after an Up waits until the ended touch has been removed.
                if (Ends(t->phase) || (endsNow && t->phase == TouchPhase::Began)) {
                    blocked.push_back(e.id);
                    held.push_back(std::move(e));
                    break;
                }
                if (e.kind == Kind::Cancel) {
                    // Cancel carries no position, so the touch keeps its last one.
                    t->phase = TouchPhase::Canceled;
                } else {
                    t->position = e.v;
                    if (e.kind == Kind::Up) t->phase = TouchPhase::Ended;
                }
                break;
            }
            case Kind::MouseMove:
                s_mousePosition = e.v;
                s_mousePresent = true;
                break;
            case Kind::MouseDown:
            case Kind::MouseUp: {
                const int b = e.id;
                const bool down = e.kind == Kind::MouseDown;
                s_mousePresent = true;
                // A press and a release of one button never share a snapshot: a click fed as down
                // and up shows the press now and the release next frame.
                if (mouseBlocked[b] || (down ? s_mouseUp[b] : s_mouseDown[b])) {
                    mouseBlocked[b] = true;
                    held.push_back(std::move(e));
                    break;
                }
                // A repeated press or release changes nothing and must not raise the one-frame
                // flag again.
                if (s_mouseHeld[b] == down) break;
                s_mouseHeld[b] = down;
                (down ? s_mouseDown : s_mouseUp)[b] = true;
                break;
            }
            case Kind::Scroll:
                s_scroll += e.v;
                s_mousePresent = true;
                break;
            case Kind::Text: s_text += e.text; break;
            case Kind::Key: s_keys.push_back(e.key); break;
        }
    }
    // Anything fed while this snapshot was taken (nothing, on the main thread) goes after the held events.
    for (auto& e : s_queue) held.push_back(std::move(e));
    // Held events go to the front, ahead of input that arrives before the next frame, which keeps
    // each finger's and button's order.
    s_queue = std::move(held);

    for (size_t i = 0; i < carried; ++i) {
        Touch& t = s_touches[i];
        // Several moves in one frame add up to a single delta: from (0,0) through (3,0) to (5,0)
        // gives (5,0). An ended touch gets its delta too but keeps its phase.
        t.deltaPosition = t.position - before[i];
        if (t.phase == TouchPhase::Stationary && t.deltaPosition != Vec2(0, 0)) t.phase = TouchPhase::Moved;
    }
}

void Input::ResetStatics() {
    s_queue.clear();
    s_touches.clear();
    s_gestures.clear();
    s_nextSimulated = kSimulatedFingerBase;
    s_mousePosition = s_scroll = {0, 0};
    s_mousePresent = false;
    for (int b = 0; b < kMouseButtons; ++b) s_mouseHeld[b] = s_mouseDown[b] = s_mouseUp[b] = false;
    s_text.clear();
    s_keys.clear();
    s_installedOn = nullptr;
    g_installToken.reset();
}

}  // namespace vistel
