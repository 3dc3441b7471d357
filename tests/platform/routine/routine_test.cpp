// Where each routine wait resumes, the synchronous first step, nesting and stop rules.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/routine/routine.h"
#include "support/engine_fixture.h"

namespace vistel::test {
namespace {

// Runs engine frames of chosen lengths and checks when suspended routines continue, by reading
// what small components recorded about themselves. A table comes first: a component asks for one
// wait in a given phase of frame 1, and the frame and phase where it resumes are compared with the
// row. Later tests cover the synchronous first step, stopping, deactivation, destruction and
// exceptions. The last ones turn to the clocks: fixed steps per frame, and timed waits at frame
// rates whose step has no exact binary value.
enum class Kind { NextFrame, Seconds, Realtime, EndOfFrame, Fixed, UntilTrue, UntilFlag, ChildEndsAtOnce, ChildEndsLater };

// One row of the table. The rows fill it by position, so the field order here and the order of
// values in the table must change together.
struct WaitCase {
    const char* name;
    Kind kind;
    FramePhase requestIn;  // Start, Fixed, Update, LateUpdate or EndOfFrame
    // Seconds to wait for the Seconds and Realtime kinds; the other kinds do not read it.
    double value = 0;
    int64_t frame;         // frame in which the wait must resume (requested in frame 1)
    FramePhase resumedIn;
};

// Found by GoogleTest through argument-dependent lookup, so it has to stay in the namespace of
// WaitCase. Failures then show the row's name rather than its raw bytes.
void PrintTo(const WaitCase& s, std::ostream* os) { *os << s.name; }

// Requests one wait in a chosen phase of frame 1 and records where it resumed.
class Probe : public Component {
    VISTEL_COMPONENT(Probe)
public:
    WaitCase wait{};
    bool requested = false;
    // -1 means the routine has not got past its wait; the test steps frames until this changes.
    int64_t resumedFrame = -1;
    FramePhase resumedPhase = FramePhase::Idle;
    bool flag = false;

    // With endAtOnce the body finishes without suspending, which must not cost its parent a frame.
    // The co_await on the other path still makes the function a coroutine.
    static Routine Child(Probe* p, bool endAtOnce) {
        if (!endAtOnce) co_await WaitForNextFrame();
    }
    // Suspends once according to the row, then falls through to the two recording lines that all
    // kinds share. A kind that does not really wait therefore records the phase that called
    // StartCoroutine, which is how the table tells "did not wait" from "resumed later in frame 1".
    static Routine Wait(Probe* p) {
        switch (p->wait.kind) {
            case Kind::NextFrame: co_await WaitForNextFrame(); break;
            case Kind::Seconds: co_await WaitForSeconds(p->wait.value); break;
            case Kind::Realtime: co_await WaitForSecondsRealtime(p->wait.value); break;
            case Kind::EndOfFrame: co_await WaitForEndOfFrame(); break;
            case Kind::Fixed: co_await WaitForFixedUpdate(); break;
            case Kind::UntilTrue: co_await WaitUntil{[] { return true; }}; break;
            case Kind::UntilFlag: co_await WaitUntil{[p] { return p->flag; }}; break;
            case Kind::ChildEndsAtOnce: co_await Child(p, true); break;
            // Unlike the case above, the child is started as a routine of its own and the parent
            // awaits what StartCoroutine returns.
            case Kind::ChildEndsLater: co_await p->StartCoroutine(Child(p, false)); break;
        }
        p->resumedFrame = Time::frameCount();
        p->resumedPhase = Engine::Get().phase();
    }
    // Reaches the end-of-frame phase by waiting for it, since none of the callbacks below runs
    // there, and starts the measured wait from inside that phase. The new wait must then skip to
    // frame 2 instead of ending in the phase already under way.
    static Routine AtEndOfFrame(Probe* p) {
        co_await WaitForEndOfFrame();
        p->requested = true;
        p->StartCoroutine(Wait(p));
    }
    void Request(FramePhase phase) {
        // The requested check matters for FixedUpdate, which runs several times in frame 1: 0.125
        // s holds six steps of 0.02 s, and each would otherwise start another wait.
        if (requested || Time::frameCount() != 1 || wait.requestIn != phase) return;
        requested = true;
        StartCoroutine(Wait(this));
    }

protected:
    void Start() override {
        Request(FramePhase::Start);
        if (wait.requestIn == FramePhase::EndOfFrame) StartCoroutine(AtEndOfFrame(this));
    }
    void FixedUpdate() override { Request(FramePhase::Fixed); }
    void Update() override {
        // Set during Update of frame 2. The row expects resumption in the Routines phase of that
        // same frame, so the condition has to be polled after Update; polling before it would give
        // frame 3.
        if (Time::frameCount() == 2) flag = true;
        Request(FramePhase::Update);
    }
    void LateUpdate() override { Request(FramePhase::LateUpdate); }
};

class RoutineWaits : public EngineTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RoutineWaits, ResumesInTheDocumentedFrameAndPhase) {
    const WaitCase& s = GetParam();
    auto* p = Object::Create("P")->AddComponent<Probe>();
    // Has to be set before the first frame runs, because Start already reads requestIn.
    p->wait = s;
    // Game frames of 0.125 s; the real clock runs at half speed so the two clocks differ.
    for (int i = 0; i < 8 && p->resumedFrame < 0; ++i) Step(0.125, 0.0625);
    // Separates a request that was not made from a wait that did not end; both leave resumedFrame
    // at -1.
    EXPECT_TRUE(p->requested);
    EXPECT_EQ(p->resumedFrame, s.frame);
    // Compared as integers so that a failure prints plain phase numbers.
    EXPECT_EQ(int(p->resumedPhase), int(s.resumedIn));
}

// The timed rows follow from the frame lengths. A game wait of 0.25 s asked at 0.125 s is due at
// 0.375 s, the end of three 0.125 s frames. The same wait in real time is asked at 0.0625 s and
// due at 0.3125 s, which takes five frames of 0.0625 s. A fixed wait asked in Start or in a fixed
// step still finds a later step in frame 1, while one asked in Update has missed them and goes to
// frame 2. The row names become test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, RoutineWaits,
    ::testing::Values(
        WaitCase{"NextFrameFromUpdate", Kind::NextFrame, FramePhase::Update, 0, 2, FramePhase::Routines},
        WaitCase{"NextFrameFromStart", Kind::NextFrame, FramePhase::Start, 0, 2, FramePhase::Routines},
        WaitCase{"NextFrameFromLateUpdate", Kind::NextFrame, FramePhase::LateUpdate, 0, 2, FramePhase::Routines},
        WaitCase{"SecondsCountGameTime", Kind::Seconds, FramePhase::Update, 0.25, 3, FramePhase::Routines},
        WaitCase{"ZeroSecondsWaitsOneFrame", Kind::Seconds, FramePhase::Update, 0, 2, FramePhase::Routines},
        WaitCase{"NegativeSecondsWaitsOneFrame", Kind::Seconds, FramePhase::Update, -1, 2, FramePhase::Routines},
        WaitCase{"RealtimeCountsRealTime", Kind::Realtime, FramePhase::Update, 0.25, 5, FramePhase::Routines},
        WaitCase{"EndOfFrameSameFrame", Kind::EndOfFrame, FramePhase::Update, 0, 1, FramePhase::EndOfFrame},
        WaitCase{"EndOfFrameFromEndOfFrameNextFrame", Kind::EndOfFrame, FramePhase::EndOfFrame, 0, 2,
             FramePhase::EndOfFrame},
        WaitCase{"FixedFromStartSameFrame", Kind::Fixed, FramePhase::Start, 0, 1, FramePhase::Fixed},
        WaitCase{"FixedFromFixedNextStepSameFrame", Kind::Fixed, FramePhase::Fixed, 0, 1, FramePhase::Fixed},
        WaitCase{"FixedFromUpdateNextFrame", Kind::Fixed, FramePhase::Update, 0, 2, FramePhase::Fixed},
        WaitCase{"ConditionAlreadyTrueDoesNotWait", Kind::UntilTrue, FramePhase::Update, 0, 1, FramePhase::Update},
        WaitCase{"ConditionPolledAfterUpdate", Kind::UntilFlag, FramePhase::Update, 0, 2, FramePhase::Routines},
        WaitCase{"ChildEndingInFirstStepDoesNotWait", Kind::ChildEndsAtOnce, FramePhase::Update, 0, 1,
             FramePhase::Update},
        WaitCase{"ParentResumesWithItsChild", Kind::ChildEndsLater, FramePhase::Update, 0, 2, FramePhase::Routines}),
    [](const ::testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

// Flags around each suspension point of a routine with several waits.
class Stepper : public Component {
    VISTEL_COMPONENT(Stepper)
public:
    int reached = 0;
    RoutineHandle handle;
    // reached is 1 as soon as StartCoroutine returns, 2 after one frame and 3 after two, so its
    // value tells how many waits have ended.
    static Routine Body(Stepper* s) {
        s->reached = 1;
        co_await WaitForNextFrame();
        s->reached = 2;
        co_await WaitForNextFrame();
        s->reached = 3;
    }
};

class Routines : public EngineTest {};

TEST_F(Routines, FirstStepRunsInsideStartCoroutine) {
    auto* s = Object::Create("S")->AddComponent<Stepper>();
    s->handle = s->StartCoroutine(Stepper::Body(s));
    EXPECT_EQ(s->reached, 1);
    EXPECT_TRUE(s->handle.Running());
    Step();
    EXPECT_EQ(s->reached, 2);
    Step();
    EXPECT_EQ(s->reached, 3);
    // The body has no wait after the last assignment, so the routine finishes in the same frame
    // and leaves the component's count.
    EXPECT_FALSE(s->handle.Running());
    EXPECT_EQ(s->RunningRoutineCount(), 0u);
}

TEST_F(Routines, DisablingTheComponentKeepsRoutinesSwitchingTheObjectOffEndsThem) {
    Object* o = Object::Create("S");
    auto* s = o->AddComponent<Stepper>();
    s->handle = s->StartCoroutine(Stepper::Body(s));
    s->SetEnabled(false);
    Step();
    EXPECT_EQ(s->reached, 2) << "a disabled component's routine keeps running";
    // Checked without a frame in between: deactivation ends the routine during the call itself.
    o->SetActive(false);
    EXPECT_FALSE(s->handle.Running());
    o->SetActive(true);
    Step();
    EXPECT_EQ(s->reached, 2) << "an ended routine is not resumed on reactivation";
}

TEST_F(Routines, DeactivatingAParentEndsRoutinesBelowIt) {
    Object* parent = Object::Create("P");
    auto* s = Object::Create("C", parent)->AddComponent<Stepper>();
    s->handle = s->StartCoroutine(Stepper::Body(s));
    // Only the parent is switched off; the child that owns the routine is affected through the
    // hierarchy.
    parent->SetActive(false);
    EXPECT_FALSE(s->handle.Running());
}

TEST_F(Routines, DestroyEndsRoutinesAndStartingOnAnInactiveObjectIsRefused) {
    Object* o = Object::Create("S");
    auto* s = o->AddComponent<Stepper>();
    // Kept in a local rather than in the component, so it can still be asked once the owner has
    // been destroyed.
    RoutineHandle h = s->StartCoroutine(Stepper::Body(s));
    Destroy(o);
    Step();
    EXPECT_FALSE(h.Running());

    Object* off = Object::Create("Off");
    auto* t = off->AddComponent<Stepper>();
    off->SetActive(false);
    RoutineHandle refused = t->StartCoroutine(Stepper::Body(t));
    EXPECT_FALSE(refused.Running());
    // Zero shows that not even the synchronous first step ran, since Body sets reached to 1 before
    // its first wait.
    EXPECT_EQ(t->reached, 0);
    EXPECT_TRUE(logs->Has(LogType::Error, "StartCoroutine: object 'Off' is inactive, routine not started"));
}

TEST_F(Routines, StopCoroutineAndStopAll) {
    auto* s = Object::Create("S")->AddComponent<Stepper>();
    RoutineHandle a = s->StartCoroutine(Stepper::Body(s));
    s->StopCoroutine(a);
    EXPECT_FALSE(a.Running());
    Step();
    // The first step ran inside StartCoroutine, so 1 is what remains; a routine that was still
    // alive would have made it 2.
    EXPECT_EQ(s->reached, 1);
    // Two routines of the same body on one component, each with its own handle, so
    // StopAllCoroutines has more than one to end.
    RoutineHandle b = s->StartCoroutine(Stepper::Body(s));
    RoutineHandle c = s->StartCoroutine(Stepper::Body(s));
    s->StopAllCoroutines();
    EXPECT_FALSE(b.Running());
    EXPECT_FALSE(c.Running());
}

// A routine that stops itself runs on to its next wait and ends there.
class SelfStopper : public Component {
    VISTEL_COMPONENT(SelfStopper)
public:
    RoutineHandle handle;
    bool afterStop = false, afterWait = false;
    static Routine Body(SelfStopper* s) {
        // This wait lets StartCoroutine return and the test store the handle. Without it the body
        // would read s->handle before it had been assigned.
        co_await WaitForNextFrame();
        s->StopCoroutine(s->handle);
        s->afterStop = true;
        co_await WaitForNextFrame();
        s->afterWait = true;
    }
};

TEST_F(Routines, StoppingItselfEndsAtTheNextWait) {
    auto* s = Object::Create("S")->AddComponent<SelfStopper>();
    s->handle = s->StartCoroutine(SelfStopper::Body(s));
    // The first frame reaches the stop and a second would pass the next wait, so three leave room
    // for a wrong resumption to show.
    Steps(3);
    EXPECT_TRUE(s->afterStop);
    EXPECT_FALSE(s->afterWait);
    EXPECT_FALSE(s->handle.Running());
}

// A routine that throws is logged and ends; the frame goes on.
class Thrower : public Component {
    VISTEL_COMPONENT(Thrower)
public:
    static Routine Body() {
        // Puts the throw in a resumption made by the engine during a frame, not in the first step
        // inside the caller's StartCoroutine.
        co_await WaitForNextFrame();
        throw std::runtime_error("boom");
    }
};

TEST_F(Routines, AnExceptionEndsOnlyThatRoutine) {
    auto* t = Object::Create("T")->AddComponent<Thrower>();
    RoutineHandle h = t->StartCoroutine(Thrower::Body());
    auto* s = Object::Create("S")->AddComponent<Stepper>();
    s->StartCoroutine(Stepper::Body(s));
    Steps(2);
    EXPECT_FALSE(h.Running());
    EXPECT_TRUE(logs->Has(LogType::Exception, "boom"));
    // Reaching 3 takes a resumption in both frames, including the one in which the other routine
    // threw.
    EXPECT_EQ(s->reached, 3);
}

// Fixed steps: dt 0.05 with the 0.02 step gives 2 or 3 steps a frame, accumulated exactly,
// and the fixed phase reads the fixed clock.
class FixedCounter : public Component {
    VISTEL_COMPONENT(FixedCounter)
public:
    // Steps counted per frame. A frame without a fixed step adds no entry, so the size is not the
    // number of frames.
    std::vector<int> perFrame;
    std::vector<double> clocks;
    int64_t lastFrame = -1;
    void FixedUpdate() override {
        // The first step of a new frame opens its counter. lastFrame starts at -1, which matches
        // no frame, so perFrame has an entry before back() is used.
        if (Time::frameCount() != lastFrame) {
            perFrame.push_back(0);
            lastFrame = Time::frameCount();
        }
        ++perFrame.back();
        clocks.push_back(Time::time());
        EXPECT_FLOAT_EQ(Time::deltaTime(), 0.02f);
    }
};

TEST_F(Routines, FixedStepsAccumulateAndReadTheFixedClock) {
    auto* f = Object::Create("F")->AddComponent<FixedCounter>();
    Steps(4, 0.05);  // 0.2 s: ten steps of 0.02
    int total = 0;
    for (int n : f->perFrame) {
        // After 0.05, 0.10, 0.15 and 0.20 s the totals are 2, 5, 7 and 10 steps, so the frames
        // hold 2, 3, 2 and 3.
        EXPECT_TRUE(n == 2 || n == 3) << n;
        total += n;
    }
    EXPECT_EQ(total, 10);
    ASSERT_FALSE(f->clocks.empty());
    EXPECT_NEAR(f->clocks.front(), 0.02, 1e-6);
    EXPECT_NEAR(f->clocks.back(), 0.2, 1e-6);
    // Outside the fixed phase the same call reads the game clock again.
    EXPECT_DOUBLE_EQ(Time::time(), 0.2);
}

TEST_F(Routines, FramesShorterThanTheStepRunNoFixedStep) {
    auto* f = Object::Create("F")->AddComponent<FixedCounter>();
    Step(0.0625);  // 3 steps (0.06)
    // This frame and the next bring the clock to 0.0703125 and 0.078125 s, both short of the
    // fourth step at 0.08 s.
    Step(0.0078125);
    Step(0.0078125);
    int total = 0;
    for (int n : f->perFrame) total += n;
    EXPECT_EQ(total, 3);
    Step(0.0078125);  // 0.0859375 >= 0.08
    total = 0;
    for (int n : f->perFrame) total += n;
    EXPECT_EQ(total, 4);
}

// At real frame rates the game clock, a sum of frame steps, does not land exactly on a
// deadline: a wait of n frames' time must still resume after n frames, however long the
// clock has run.
class Waiter : public Component {
    VISTEL_COMPONENT(Waiter)
public:
    int64_t askedAt = -1, resumedAt = -1;
    // askedAt is written in the synchronous first step. When the test starts the routine between
    // frames, it holds the count of frames already run.
    static Routine Wait(Waiter* w, double seconds) {
        w->askedAt = Time::frameCount();
        co_await WaitForSeconds(seconds);
        w->resumedAt = Time::frameCount();
    }
};

TEST(RoutineClock, SecondsWaitsAtRealFrameRatesResumeOnTheFrameTheyEnd) {
    struct Row {
        const char* name;
        double dt, seconds;
        // framesBefore shifts the start of the wait, so that different rounding has built up in
        // the clock; frames is the exact length of the wait, such as 0.1 s * 60 = 6.
        int framesBefore, frames;
    };
    const Row rows[] = {
        {"0.5 s at 60 fps", 1.0 / 60, 0.5, 1, 30},      {"0.5 s at 60 fps, later", 1.0 / 60, 0.5, 997, 30},
        {"1 s at 60 fps", 1.0 / 60, 1.0, 0, 60},        {"0.1 s at 60 fps", 1.0 / 60, 0.1, 13, 6},
        {"0.5 s at 30 fps", 1.0 / 30, 0.5, 1, 15},      {"1 s at 30 fps, after a minute", 1.0 / 30, 1.0, 1800, 30},
        {"2 s at 90 fps", 1.0 / 90, 2.0, 5, 180},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Engine fresh;  // a clock from zero for each row
        auto* w = Object::Create("W")->AddComponent<Waiter>();
        for (int i = 0; i < row.framesBefore; ++i) fresh.RunFrame(row.dt);
        w->StartCoroutine(Waiter::Wait(w, row.seconds));
        // Two spare frames let a late resumption show as a wrong difference instead of as no
        // resumption.
        for (int i = 0; i < row.frames + 2 && w->resumedAt < 0; ++i) fresh.RunFrame(row.dt);
        EXPECT_EQ(w->resumedAt - w->askedAt, row.frames);
    }
}

// The same for fixed steps: 1/60 s frames run five fixed steps of 0.02 s every six frames,
// one second of frames exactly fifty.
TEST(RoutineClock, FixedStepsAtRealFrameRatesKeepUpWithTheGameClock) {
    for (double dt : {1.0 / 60, 1.0 / 30, 1.0 / 50}) {
        SCOPED_TRACE(dt);
        Engine fresh;
        auto* f = Object::Create("F")->AddComponent<FixedCounter>();
        // Rounded because 1 / dt may land just below the whole number, and truncating would then
        // lose a frame.
        const int perSecond = int(std::lround(1 / dt));
        for (int second = 1; second <= 20; ++second) {
            for (int i = 0; i < perSecond; ++i) fresh.RunFrame(dt);
            int total = 0;
            for (int n : f->perFrame) total += n;
            // Both sides count from the start of the run, so one step lost or gained in any second
            // shows at the end of that second.
            EXPECT_EQ(total, 50 * second);
        }
    }
}

// A wait asked inside FixedUpdate counts from the clock that code reads there, the fixed
// time, and ends at the first routine phase whose game time has reached it.
class FixedWaiter : public Component {
    VISTEL_COMPONENT(FixedWaiter)
public:
    double askedAt = -1;
    int64_t resumedFrame = -1;
    void FixedUpdate() override {
        // Asks once, in the first fixed step; later steps find askedAt already set.
        if (askedAt >= 0) return;
        askedAt = Time::time();
        StartCoroutine(Wait(this));
    }
    static Routine Wait(FixedWaiter* w) {
        co_await WaitForSeconds(0.09);
        w->resumedFrame = Time::frameCount();
    }
};

TEST_F(Routines, ASecondsWaitAskedInAFixedStepCountsFromTheFixedTime) {
    auto* w = Object::Create("W")->AddComponent<FixedWaiter>();
    for (int i = 0; i < 20 && w->resumedFrame < 0; ++i) Step(1.0 / 60);
    EXPECT_NEAR(w->askedAt, 0.02, 1e-6) << "the first fixed step, in frame 2 (1/30 s)";
    // Deadline 0.11 s: frame 7 (0.1167 s), where counting from frame 2's time would give frame 8.
    EXPECT_EQ(w->resumedFrame, 7);
}

}  // namespace
}  // namespace vistel::test
