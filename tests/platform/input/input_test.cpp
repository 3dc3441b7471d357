// The per-frame input snapshot built from the host's queue.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "support/engine_fixture.h"

namespace vistel::test {
namespace {

using Strings = std::vector<std::string>;

// "id:Phase@x,y+dx,dy" for every touch of the snapshot, in order.
std::string Describe() {
    std::ostringstream s;
    for (const Touch& t : Input::touches()) {
        // Puts a blank between touches only, so a snapshot without touches gives an empty string.
        if (s.tellp() > 0) s << " ";
        s << t.fingerId << ":" << ToString(t.phase) << "@" << t.position.x << "," << t.position.y << "+"
          << t.deltaPosition.x << "," << t.deltaPosition.y;
    }
    return s.str();
}

// One scripted run: feeds[i] is called before frame i, and frames[i] is what that frame must show.
// feeds may be shorter than frames; the remaining frames run with nothing queued.
struct SnapshotCase {
    const char* name;
    std::vector<std::function<void()>> feeds;  // what the host queues before each frame
    Strings frames;                              // the snapshot of each frame
};

// GoogleTest finds this by its name and prints the case name, instead of the raw bytes of the
// struct, when it reports a parameter.
void PrintTo(const SnapshotCase& c, std::ostream* os) { *os << c.name; }

class Snapshot : public ::testing::TestWithParam<SnapshotCase> {
protected:
    // The input state is static and would otherwise carry fingers from one case into the next.
    void SetUp() override { Input::ResetStatics(); }
};

TEST_P(Snapshot, FramesShowEveryPhaseOnce) {
    const SnapshotCase& c = GetParam();
    Strings got;
    // The expected list sets the number of frames. A closing empty string therefore checks that an
    // ended touch is gone in the frame after.
    for (size_t i = 0; i < c.frames.size(); ++i) {
        if (i < c.feeds.size() && c.feeds[i]) c.feeds[i]();
        Input::BeginFrame();
        got.push_back(Describe());
    }
    EXPECT_EQ(got, c.frames);
}

// An empty function for a frame in which the host queues nothing; the loop above tests for it
// before calling.
const auto none = std::function<void()>();

// Deltas are measured from the position shown in the frame before, also when a finger lifts: in
// the first case the finger goes from (15, 20) to (16, 22), so Ended carries +1,2. The last
// argument makes each case name part of its test name.
INSTANTIATE_TEST_SUITE_P(
    Input, Snapshot,
    ::testing::Values(
        SnapshotCase{"DownHoldMoveUp",
                     {[] { Input::FingerDown(1, {10, 20}); }, none, [] { Input::FingerMove(1, {15, 20}); },
                      [] { Input::FingerUp(1, {16, 22}); }, none},
                     {"1:Began@10,20+0,0", "1:Stationary@10,20+0,0", "1:Moved@15,20+5,0", "1:Ended@16,22+1,2", ""}},
        SnapshotCase{"DownAndUpBetweenTwoFramesStillBegins",
                     {[] {
                         // Both events wait in one batch, but a frame shows one phase per finger.
                         // The end is held back to the second frame, so a quick tap still has its
                         // Began.
                         Input::FingerDown(1, {5, 5});
                         Input::FingerUp(1, {5, 5});
                     }},
                     {"1:Began@5,5+0,0", "1:Ended@5,5+0,0", ""}},
        SnapshotCase{"TwoTapsOfOneFingerInOneBatch",
                     {[] {
                         // Four events of one finger take four frames. The second tap starts at
                         // (9, 9) with a zero delta, not with a jump from (1, 1).
                         Input::FingerDown(1, {1, 1});
                         Input::FingerUp(1, {1, 1});
                         Input::FingerDown(1, {9, 9});
                         Input::FingerUp(1, {9, 9});
                     }},
                     {"1:Began@1,1+0,0", "1:Ended@1,1+0,0", "1:Began@9,9+0,0", "1:Ended@9,9+0,0", ""}},
        SnapshotCase{"MovesInOneFrameCollapse",
                     {[] { Input::FingerDown(2, {0, 0}); },
                      [] {
                          // Only the last position counts: from (0, 0) to (20, 5) in one step. The
                          // third feed moves to the place the finger is already at, which reads as
                          // Stationary.
                          Input::FingerMove(2, {10, 0});
                          Input::FingerMove(2, {20, 5});
                      },
                      [] { Input::FingerMove(2, {20, 5}); }},
                     {"2:Began@0,0+0,0", "2:Moved@20,5+20,5", "2:Stationary@20,5+0,0"}},
        SnapshotCase{"CancelEndsWithoutMoving",
                     {[] { Input::FingerDown(3, {4, 4}); }, [] { Input::FingerCancel(3); }},
                     {"3:Began@4,4+0,0", "3:Canceled@4,4+0,0", ""}},
        SnapshotCase{"TwoFingersKeepTheirOrder",
                     {[] {
                         // The higher id goes down first, which shows that touches are listed in
                         // the order they began and not by id.
                         Input::FingerDown(7, {1, 0});
                         Input::FingerDown(2, {2, 0});
                     },
                      [] { Input::FingerUp(7, {1, 0}); }, none},
                     {"7:Began@1,0+0,0 2:Began@2,0+0,0", "7:Ended@1,0+0,0 2:Stationary@2,0+0,0",
                      "2:Stationary@2,0+0,0"}},
        SnapshotCase{"EventsOfUnknownFingersMeanNothing",
                     {[] {
                         Input::FingerMove(4, {1, 1});
                         Input::FingerUp(4, {1, 1});
                         Input::FingerCancel(5);
                     }},
                     {""}}),
    [](const auto& info) { return std::string(info.param.name); });

// The button is already up again when the first frame begins. That frame still shows it pressed
// and held, and the release comes in the second.
TEST(InputMouse, ButtonDownAndUpInOneBatchSpanTwoFrames) {
    Input::ResetStatics();
    EXPECT_FALSE(Input::mousePresent());
    Input::MouseMove({30, 40});
    Input::MouseButton(0, true);
    Input::MouseButton(0, false);
    Input::MouseScroll({0, 1});
    // Scrolling within one batch adds up: 1 + 2 = 3.
    Input::MouseScroll({0, 2});
    Input::BeginFrame();
    EXPECT_TRUE(Input::mousePresent());
    EXPECT_EQ(Input::mousePosition(), Vec2(30, 40));
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0, 3));
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mouseScrollDelta(), Vec2(0, 0)) << "scrolling is per frame";
    Input::BeginFrame();
    EXPECT_FALSE(Input::GetMouseButtonUp(0));
}

TEST(InputKeys, TextAndKeysLastOneFrame) {
    Input::ResetStatics();
    Input::TypeText("ab");
    // Adds to the text typed before it in the same batch. The letter takes more than one byte in
    // UTF-8 and must come through whole.
    Input::TypeText("ć");
    Input::PressKey(KeyCode::Return);
    Input::BeginFrame();
    EXPECT_EQ(Input::inputString(), "abć");
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Backspace));
    Input::BeginFrame();
    EXPECT_EQ(Input::inputString(), "");
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
}

TEST(InputTouches, GetTouchOutOfRangeLogsAndReturnsADefault) {
    auto logs = LogCapture::Install();
    Input::ResetStatics();
    // No touch exists after the reset, so even index 0 is out of range. The caller gets a default
    // touch and an error in the log.
    Touch t = Input::GetTouch(0);
    EXPECT_EQ(t.fingerId, 0);
    EXPECT_TRUE(logs->Has(LogType::Error, "Input.GetTouch: index 0 out of range (0 touches)"));
    logs->Uninstall();
}

// Reads the snapshot in Update: the Input phase has already taken it in this frame.
struct TouchReader : Component {
    VISTEL_COMPONENT(TouchReader)
public:
    Strings seen;
    void Update() override { seen.push_back(Describe()); }
};

class InputFrames : public EngineTest {
protected:
    // The base class has set up the engine by now, so Install has one to attach to. If the second
    // Install took effect, each frame would take two snapshots and the reader would see Stationary
    // where Began is expected.
    InputFrames() {
        Input::ResetStatics();
        Input::Install();
        Input::Install();  // once per engine, however often it is asked
        reader = Object::Create("R")->AddComponent<TouchReader>();
    }
    TouchReader* reader;
};

TEST_F(InputFrames, UpdatesSeeTheSnapshotOfTheirFrame) {
    Input::FingerDown(1, {3, 4});
    Step();
    Input::FingerMove(1, {5, 4});
    Step();
    // The delta in the second frame is 5 - 3 = 2 along x.
    EXPECT_EQ(reader->seen, (Strings{"1:Began@3,4+0,0", "1:Moved@5,4+2,0"}));
}

TEST_F(InputFrames, SimulatedDragFollowsTheRealClock) {
    // 0.125 s frames, a 0.5 s drag from (0,0) to (100,0).
    int id = Input::SimulateDrag({0, 0}, {100, 0}, 0.5);
    EXPECT_GE(id, Input::kSimulatedFingerBase);
    EXPECT_TRUE(Input::SimulationPending());
    // Each frame covers 0.125 / 0.5 = a quarter of the way, 25 units. One frame for Began, four
    // for the moves, one for Ended and one empty make seven.
    for (int i = 0; i < 7; ++i) Step();
    EXPECT_FALSE(Input::SimulationPending());
    auto name = std::to_string(id);
    EXPECT_EQ(reader->seen, (Strings{name + ":Began@0,0+0,0", name + ":Moved@25,0+25,0", name + ":Moved@50,0+25,0",
                                     name + ":Moved@75,0+25,0", name + ":Moved@100,0+25,0",
                                     name + ":Ended@100,0+0,0", ""}));
}

TEST_F(InputFrames, SimulatedTapIsPendingUntilItsEndIsSeen) {
    int id = Input::SimulateTap({8, 9});
    EXPECT_TRUE(Input::SimulationPending());
    Step();
    // The first frame has shown only Began. The tap stays pending until the second frame has shown
    // Ended, so code that waits on SimulationPending() does not go on too early.
    EXPECT_TRUE(Input::SimulationPending());
    Step();
    EXPECT_FALSE(Input::SimulationPending());
    auto name = std::to_string(id);
    EXPECT_EQ(reader->seen, (Strings{name + ":Began@8,9+0,0", name + ":Ended@8,9+0,0"}));
}

}  // namespace
}  // namespace vistel::test
