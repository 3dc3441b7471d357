// Scripts of `vistel run --script`: every step as the parser reads it, and every kind of
// bad line with its message, all of them reported at once with their line numbers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "hosts/cli/script.h"

namespace vistel::cli {
namespace {

using Kind = ScriptStep::Kind;
using Verb = ArScriptStep::Verb;

// One script line and the single step it must parse to. Text and numbers are both compared for
// every line, so a value landing in the wrong one fails even where the kind is right.
struct Good {
    const char* line;
    Kind kind;
    // What the step keeps as words: blanks at both ends are dropped and those inside stay, so
    // "type  two  words" gives "two  words" with its double space.
    std::string text;
    // The step's numbers in the order they are written, with a duration last: "hold 10 20 2" gives
    // {10, 20, 2}, while "hold Canvas/Button 0.5" puts the path in text and only {0.5} here.
    std::vector<double> numbers;
};

class ScriptSteps : public ::testing::TestWithParam<Good> {};

TEST_P(ScriptSteps, ReadsAsWritten) {
    const Good& c = GetParam();
    Script s = ParseScript(c.line, "s");
    ASSERT_TRUE(s.ok()) << c.line << ": " << (s.errors.empty() ? "" : s.errors[0].message);
    ASSERT_EQ(s.steps.size(), 1u) << c.line;
    EXPECT_EQ(s.steps[0].kind, c.kind) << c.line;
    EXPECT_EQ(s.steps[0].text, c.text) << c.line;
    EXPECT_EQ(s.steps[0].numbers, c.numbers) << c.line;
    EXPECT_EQ(s.steps[0].line, 1);
}

// Several verbs choose their kind by what follows them: "wait 1.5" is a time but "wait main" a
// stage, and "tap 540 960.5" is a point but "tap Canvas/Two words" a path with a space in it. "key
// Return" leaves text and numbers empty, since the key has its own field, checked in the
// ScriptKeys test. The last line shows that a leading tab and a trailing carriage return are
// ignored, so files with CRLF line ends read the same.
INSTANTIATE_TEST_SUITE_P(
    Every, ScriptSteps,
    ::testing::Values(
        Good{"wait main", Kind::WaitStage, "main", {}},
        Good{"wait product:vistel.speaker", Kind::WaitStage, "product:vistel.speaker", {}},
        Good{"wait mode:2", Kind::WaitStage, "mode:2", {}},
        Good{"wait grid", Kind::WaitStage, "grid", {}},
        Good{"wait 1.5", Kind::WaitSeconds, "", {1.5}},
        Good{"wait log  VistelAssetLoader  list load ", Kind::WaitLog, "VistelAssetLoader  list load", {}},
        Good{"wait frames 3", Kind::WaitFrames, "", {3}},
        Good{"tap Canvas/Panel/OK", Kind::TapObject, "Canvas/Panel/OK", {}},
        Good{"tap Canvas/Two words", Kind::TapObject, "Canvas/Two words", {}},
        Good{"tap 540 960.5", Kind::TapPoint, "", {540, 960.5}},
        Good{"hold Canvas/Button 0.5", Kind::HoldObject, "Canvas/Button", {0.5}},
        Good{"hold 10 20 2", Kind::HoldPoint, "", {10, 20, 2}},
        Good{"drag 100 200 300 400 0.5", Kind::Drag, "", {100, 200, 300, 400, 0.5}},
        Good{"pinch 540 960 200 400 1", Kind::Pinch, "", {540, 960, 200, 400, 1}},
        Good{"twist 540 960 300 0 -90 1", Kind::Twist, "", {540, 960, 300, 0, -90, 1}},
        Good{"pan2 100 900 600 900 0.75", Kind::Pan2, "", {100, 900, 600, 900, 0.75}},
        Good{"key Return", Kind::Key, "", {}},
        Good{"type  two  words", Kind::Type, "two  words", {}},
        Good{"screenshot shots/a b.png", Kind::Screenshot, "shots/a b.png", {}},
        Good{"link vistel://open?product=p1&feature=2", Kind::Link, "vistel://open?product=p1&feature=2", {}},
        Good{"pause", Kind::Pause, "", {}},
        Good{"resume", Kind::Resume, "", {}},
        Good{"lowmemory", Kind::LowMemory, "", {}},
        Good{"network offline", Kind::Network, "offline", {}},
        Good{"\t  wait 2\r", Kind::WaitSeconds, "", {2}}));

// The script's eight lines become eight steps in the same order, so the index of a step below is
// its line less one. Camera comes twice, without and with its optional duration. The fractions
// used are exact in binary, which lets the values be compared with EXPECT_EQ.
TEST(ScriptAr, EveryVerbCarriesItsValues) {
    Script s = ParseScript(
        "ar room rooms/living room.json\n"
        "ar camera 1 1.5 -2 90 -10\n"
        "ar camera 0 1.5 0 0 0 2.5\n"
        "ar plane-after 1.5\n"
        "ar marker speaker 0.5 0 2 180\n"
        "ar marker-lost speaker\n"
        "ar tracking lost\n"
        "ar availability install\n",
        "s");
    ASSERT_TRUE(s.ok()) << s.errors[0].message;
    ASSERT_EQ(s.steps.size(), 8u);
    for (auto& step : s.steps) EXPECT_EQ(step.kind, Kind::Ar);
    const ArScriptStep& room = s.steps[0].ar;
    EXPECT_EQ(room.verb, Verb::Room);
    // The file name is the rest of the line, so a space in it needs no quoting.
    EXPECT_EQ(room.file, "rooms/living room.json");
    const ArScriptStep& cam = s.steps[1].ar;
    EXPECT_EQ(cam.verb, Verb::Camera);
    // The five numbers of "1 1.5 -2 90 -10" are X, Y and Z, then yaw, then pitch.
    EXPECT_EQ(cam.position, Vec3(1, 1.5f, -2));
    EXPECT_EQ(cam.yaw, 90);
    EXPECT_EQ(cam.pitch, -10);
    // A camera step written without a duration reads as 0 seconds; the next line's sixth number,
    // 2.5, is one.
    EXPECT_EQ(cam.seconds, 0);
    EXPECT_EQ(s.steps[2].ar.seconds, 2.5);
    EXPECT_EQ(s.steps[3].ar.verb, Verb::PlaneAfter);
    EXPECT_EQ(s.steps[3].ar.seconds, 1.5);
    const ArScriptStep& marker = s.steps[4].ar;
    EXPECT_EQ(marker.verb, Verb::Marker);
    EXPECT_EQ(marker.name, "speaker");
    EXPECT_EQ(marker.position, Vec3(0.5f, 0, 2));
    EXPECT_EQ(marker.yaw, 180);
    EXPECT_EQ(s.steps[5].ar.verb, Verb::MarkerLost);
    EXPECT_EQ(s.steps[5].ar.name, "speaker");
    EXPECT_EQ(s.steps[6].ar.verb, Verb::Tracking);
    EXPECT_EQ(s.steps[6].ar.word, "lost");
    EXPECT_EQ(s.steps[7].ar.verb, Verb::Availability);
    EXPECT_EQ(s.steps[7].ar.word, "install");
}

// Six lines give six entries but only four different keys: "enter" is another name for Return and
// "back" another for Escape.
TEST(ScriptKeys, NamesInAnyCaseWithTheirAliases) {
    Script s = ParseScript("key return\nkey ENTER\nkey Backspace\nkey escape\nkey back\nkey tab\n", "s");
    ASSERT_TRUE(s.ok());
    std::vector<KeyCode> keys;
    for (auto& step : s.steps) keys.push_back(step.key);
    EXPECT_EQ(keys, (std::vector<KeyCode>{KeyCode::Return, KeyCode::Return, KeyCode::Backspace, KeyCode::Escape,
                                          KeyCode::Escape, KeyCode::Tab}));
}

TEST(ScriptLines, CommentsAndBlankLinesKeepTheLineNumbers) {
    Script s = ParseScript("# walk\n\n   # indented comment\nwait main\n\ntap 1 2", "walk.script");
    ASSERT_TRUE(s.ok());
    ASSERT_EQ(s.steps.size(), 2u);
    EXPECT_EQ(s.steps[0].line, 4);
    EXPECT_EQ(s.steps[1].line, 6);
    // The prefix ends in a colon and a space, so a message can be appended directly.
    EXPECT_EQ(s.Where(6), "walk.script:6: ");
}

// The step keeps the real text for typing, while its printable form gives only a length. That
// length counts characters, not bytes: the accented letter takes two bytes in UTF-8, yet "sécret
// pass" is 11.
TEST(ScriptLines, TypedTextIsNeverShown) {
    Script s = ParseScript("type sécret pass", "s");
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.steps[0].text, "sécret pass");
    EXPECT_EQ(s.steps[0].shown, "type (11 characters)");
}

TEST(ScriptErrors, EveryBadLineIsListedWithItsMessage) {
    // The order matters, because the errors are matched to this table by index. Each message here
    // need only be the beginning of the real one, so long usage texts and lists may be cut short.
    const std::pair<const char*, const char*> bad[] = {
        {"fly away", "unknown step 'fly'"},
        {"wait", "usage: wait STAGE | wait SECONDS | wait log TEXT | wait frames N"},
        {"wait nowhere", "wait: unknown stage 'nowhere' (known: asset-list, loading, prompt, config-ready, language, "
                         "welcome, main, grid, product:NAME, mode:N)"},
        {"wait product:", "wait: unknown stage 'product:'"},
        {"wait mode:x", "wait: unknown stage 'mode:x'"},
        {"wait -1", "wait: seconds must not be negative, not -1"},
        {"wait main now", "usage: wait STAGE"},
        {"wait log", "usage: wait log TEXT"},
        {"wait frames 1.5", "wait frames: '1.5' is not a whole number of frames"},
        {"wait frames", "usage: wait frames N"},
        {"tap", "usage: tap PATH | tap X Y"},
        {"tap 10 x", "tap: 'x' is not a number"},
        {"hold Canvas/Button", "usage: hold PATH SECONDS | hold X Y SECONDS"},
        {"hold Canvas/Button soon", "hold: 'soon' is not a number"},
        {"hold 1 2 -3", "hold: seconds must not be negative, not -3"},
        {"drag 1 2 3 4", "usage: drag X0 Y0 X1 Y1 SECONDS"},
        {"drag 1 2 3 4 five", "drag: 'five' is not a number"},
        {"pinch 1 2 -3 4 1", "pinch: a distance must not be negative, not -3"},
        {"twist 1 2 3 4 5", "usage: twist CX CY D A0 A1 SECONDS"},
        {"pan2 1 2 3 4 nan", "pan2: 'nan' is not a number"},
        {"key f13", "key: unknown key 'f13' (known: return, backspace, escape, tab)"},
        {"key", "usage: key NAME"},
        {"type", "usage: type TEXT"},
        {"screenshot", "usage: screenshot FILE"},
        {"link", "usage: link URL"},
        {"link a b", "usage: link URL"},
        {"pause now", "pause takes nothing after it"},
        {"lowmemory 2", "lowmemory takes nothing after it"},
        {"network wifi", "network takes lan, mobile or offline, not 'wifi'"},
        {"ar", "usage: ar STEP"},
        {"ar fly", "unknown ar step 'fly' (known: room, camera, plane-after, marker, marker-lost, tracking, availability)"},
        {"ar room", "usage: ar room FILE"},
        {"ar camera 1 2 3 4", "usage: ar camera X Y Z YAW PITCH [SECONDS]"},
        {"ar camera 1 2 3 4 5 -1", "ar camera: seconds must not be negative, not -1"},
        {"ar plane-after soon", "ar plane-after: 'soon' is not a number"},
        {"ar marker m 1 2 3", "usage: ar marker NAME X Y Z YAW"},
        {"ar marker-lost", "usage: ar marker-lost NAME"},
        {"ar tracking gone", "ar tracking takes lost or found, not 'gone'"},
        {"ar availability maybe", "ar availability takes supported, install or unsupported, not 'maybe'"},
    };
    std::string text = "wait main\n";
    for (auto& [line, message] : bad) text += std::string(line) + "\n";
    Script s = ParseScript(text, "s");
    // Equal counts mean that parsing went on after each error; the loop below also relies on them
    // when it indexes the errors.
    ASSERT_EQ(s.errors.size(), std::size(bad));
    EXPECT_EQ(s.steps.size(), 1u) << "the good line is still read";
    for (size_t i = 0; i < std::size(bad); ++i) {
        EXPECT_EQ(s.errors[i].line, int(i) + 2) << bad[i].first;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(s.errors[i].message.rfind(bad[i].second, 0), 0u)
            << bad[i].first << "\n  got: " << s.errors[i].message << "\n  want: " << bad[i].second;
    }
}

// Lines a person mistyped that still read as a step of another kind: numbers beyond a
// float or a frame count, and points with a number too few or too many, are bad lines
// before the run starts, not object paths or infinities found out during it.
TEST(ScriptErrors, NumbersOutOfRangeAndMiscountedPointsAreBadLines) {
    // 1e39 fits a double but exceeds the largest float, about 3.4e38, and would become infinity.
    // The frame limit is 2^53, up to which a double holds every whole number. A '#' after a step
    // does not start a comment, so it counts as part of the point. In "hold 540 960" the last
    // number is taken as the seconds, which leaves 540 alone as the point, and the message quotes
    // just that.
    const std::pair<const char*, const char*> bad[] = {
        {"ar camera 1e39 0 0 0 0", "ar camera: '1e39' is out of single-precision range"},
        {"ar camera 0 1 0 1e39 0", "ar camera: '1e39' is out of single-precision range"},
        {"ar marker m 0 0 1e39 0", "ar marker: '1e39' is out of single-precision range"},
        {"wait 1e39", "wait: '1e39' is out of single-precision range"},
        {"pinch 540 960 200 -1e39 1", "pinch: '-1e39' is out of single-precision range"},
        {"wait frames 1e30", "wait frames: '1e30' is out of range (at most 9007199254740992 frames)"},
        {"tap 10", "tap: a point is two numbers, X and Y, not '10'"},
        {"tap 10 20 30", "tap: a point is two numbers, X and Y, not '10 20 30'"},
        {"tap 10 20 # the first tile", "tap: a point is two numbers, X and Y, not '10 20 # the first tile'"},
        {"hold 540 960", "hold: a point is two numbers, X and Y before SECONDS, not '540'"},
    };
    std::string text;
    for (auto& [line, message] : bad) text += std::string(line) + "\n";
    // These good lines sit just inside the limits and come last, so entry i of the table stays on
    // line i + 1. "Canvas/10 20" is a path because its first word is not a number.
    text += "ar camera 0 1.35 -3.4e38 0 0\nwait frames 9007199254740992\ntap Canvas/10 20\n";
    Script s = ParseScript(text, "s");
    ASSERT_EQ(s.errors.size(), std::size(bad));
    for (size_t i = 0; i < std::size(bad); ++i) {
        EXPECT_EQ(s.errors[i].line, int(i) + 1) << bad[i].first;
        // Unlike the test above, the whole message must match here.
        EXPECT_EQ(s.errors[i].message, bad[i].second) << bad[i].first;
    }
    ASSERT_EQ(s.steps.size(), 3u) << "the largest float, the most frames and a path with a number in it are read";
    EXPECT_EQ(s.steps[2].kind, Kind::TapObject);
    EXPECT_EQ(s.steps[2].text, "Canvas/10 20");
}

// The demo's walk is extended by every screen that arrives: it must always parse.
TEST(ScriptLines, TheDemoWalkParses) {
    // The walk is read from the source tree, so the test needs this variable. It is asserted
    // before use because building a std::string from a null pointer is undefined.
    const char* source = std::getenv("VISTEL_SOURCE_DIR");
    ASSERT_TRUE(source && *source) << "VISTEL_SOURCE_DIR is set by CTest";
    std::ifstream in(std::string(source) + "/demo/walk.script");
    ASSERT_TRUE(in) << "demo/walk.script is missing";
    std::stringstream text;
    text << in.rdbuf();
    Script s = ParseScript(text.str(), "demo/walk.script");
    // Every error becomes a failure of its own, printed with script name and line, so one run
    // shows all the lines to mend.
    for (auto& e : s.errors) ADD_FAILURE() << s.Where(e.line) << e.message;
    EXPECT_TRUE(s.HasScreenshots());
}

}  // namespace
}  // namespace vistel::cli
