// Scripted steps carried out on an engine in the test's process, at a phone's frame
// rate: two-finger gestures as the touch snapshot shows them frame by frame, waiting for
// a log line, pause and resume in a phone's order, the network going offline, links and
// low memory without a listener, and the errors that name their line.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "app/vistel_control.h"
#include "content/vistel_asset_loader.h"
#include "devserver/dev_server.h"
#include "hosts/cli/script_runner.h"
#include "hosts/cli/stages.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/device/application.h"
#include "platform/device/network.h"
#include "platform/input/input.h"
#include "platform/input/screen.h"
#include "platform/net/http_client.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/event_system.h"
#include "platform/ui/ui_system.h"
#include "support/engine_fixture.h"

namespace vistel::test {
namespace {

using cli::ParseScript;
using cli::ScriptRunner;

constexpr double kFrame = 1.0 / 60.0;

// The touch snapshot as Update sees it, one entry per frame.
struct TouchRecording : Component {
    VISTEL_COMPONENT(TouchRecording)
public:
    std::vector<std::vector<Touch>> frames;
    void Update() override { frames.push_back(Input::touches()); }
};

// The application events in the order a component gets them.
struct AppEvents : Component {
    VISTEL_COMPONENT(AppEvents)
public:
    std::vector<std::string> seen;
    void OnApplicationFocus(bool focused) override { seen.push_back(focused ? "focus" : "focus lost"); }
    void OnApplicationPause(bool paused) override { seen.push_back(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override { seen.push_back("quit"); }
};

// Logs a line in a chosen frame, as any component of the application would.
struct Talker : Component {
    VISTEL_COMPONENT(Talker)
public:
    int64_t frame = -1;
    void Update() override {
        if (Time::frameCount() == frame) Log::Info("Talker: the answer is 42");
    }
};

class ScriptRun : public EngineTest {
protected:
    ScriptRun() {
        Application::ResetStatics();
        Input::ResetStatics();
        EventSystem::ResetStatics();
        Network::ResetStatics();
        Screen::SetSize(1080, 1920);
        UiSystem::Install();
    }
    ~ScriptRun() override {
        Network::ResetStatics();
        Application::ResetStatics();
    }

    // Runs the script to its end (or failure) at 60 frames a second; the frames it took.
    int Run(const std::string& text, int maxFrames = 600) {
        cli::Script script = ParseScript(text, "t.script");
        EXPECT_TRUE(script.ok()) << (script.errors.empty() ? "" : script.errors[0].message);
        runner = std::make_unique<ScriptRunner>(std::move(script), ScriptRunner::Host{&stages, nullptr});
        int frames = 0;
        runner->Poll();
        while (!runner->Done() && !runner->Failed() && frames < maxFrames) {
            Step(kFrame);
            ++frames;
            runner->Poll();
        }
        return frames;
    }

    cli::Stages stages;
    std::unique_ptr<ScriptRunner> runner;
};

float Distance(const Touch& a, const Touch& b) { return glm::length(a.position - b.position); }

// Checks what every two-finger gesture shows: both fingers begin in the first frame,
// move in every frame between, and end together in the last, each delta being the
// step from the previous frame's position.
void ExpectTwoFingerFrames(const std::vector<std::vector<Touch>>& frames) {
    ASSERT_GE(frames.size(), 3u);
    size_t moving = 0;
    for (size_t f = 0; f < frames.size(); ++f) {
        ASSERT_EQ(frames[f].size(), 2u) << "frame " << f;
        moving += frames[f][0].phase == TouchPhase::Moved;
        for (int i = 0; i < 2; ++i) {
            const Touch& t = frames[f][size_t(i)];
            EXPECT_EQ(t.fingerId, frames[0][size_t(i)].fingerId) << "frame " << f;
            // A finger whose step rounds to nothing (arriving at its end) is Stationary.
            const bool still = f > 0 && t.position == frames[f - 1][size_t(i)].position;
            const TouchPhase want = f == 0                   ? TouchPhase::Began
                                    : f + 1 == frames.size() ? TouchPhase::Ended
                                    : still                  ? TouchPhase::Stationary
                                                             : TouchPhase::Moved;
            EXPECT_EQ(t.phase, want) << "frame " << f << " finger " << i;
            if (f == 0) {
                EXPECT_EQ(t.deltaPosition, Vec2(0, 0));
            } else if (f + 1 < frames.size()) {
                EXPECT_EQ(t.deltaPosition, t.position - frames[f - 1][size_t(i)].position) << "frame " << f;
            }
        }
    }
    EXPECT_GE(moving + 3, frames.size()) << "the fingers move in every frame but their first, last and arrival";
    EXPECT_EQ(frames[0][1].fingerId, frames[0][0].fingerId + 1);
}

// The frames of the first gesture in a recording: from two fingers down to both ended.
std::vector<std::vector<Touch>> Gesture(const std::vector<std::vector<Touch>>& all) {
    std::vector<std::vector<Touch>> out;
    for (auto& f : all) {
        if (f.empty() && out.empty()) continue;
        if (f.empty()) break;
        out.push_back(f);
    }
    return out;
}

TEST_F(ScriptRun, PinchSpreadsTwoFingersOnAHorizontalLineFrameByFrame) {
    auto* rec = Object::Create("R")->AddComponent<TouchRecording>();
    Run("pinch 540 960 200 400 0.5\n");
    ASSERT_TRUE(runner->Done()) << runner->Error();
    auto frames = Gesture(rec->frames);
    ExpectTwoFingerFrames(frames);
    // Half a second at 60 frames a second: down, about 30 moves, up.
    EXPECT_GE(frames.size(), 31u);
    EXPECT_LE(frames.size(), 33u);
    const float y = 1920 - 960;
    EXPECT_EQ(frames.front()[0].position, Vec2(440, y));
    EXPECT_EQ(frames.front()[1].position, Vec2(640, y));
    EXPECT_EQ(frames.back()[0].position, Vec2(340, y));
    EXPECT_EQ(frames.back()[1].position, Vec2(740, y));
    for (size_t f = 1; f < frames.size(); ++f) {
        EXPECT_GE(Distance(frames[f][0], frames[f][1]), Distance(frames[f - 1][0], frames[f - 1][1])) << f;
        for (auto& t : frames[f]) EXPECT_EQ(t.position.y, y) << "fingers stay on the line through the centre";
        EXPECT_NEAR(frames[f][0].deltaPosition.x, -frames[f][1].deltaPosition.x, 1e-3) << "both move apart alike";
    }
}

TEST_F(ScriptRun, TwistTurnsTwoFingersAboutTheCentreAtTheirDistance) {
    auto* rec = Object::Create("R")->AddComponent<TouchRecording>();
    Run("twist 540 960 300 0 90 0.25\n");
    ASSERT_TRUE(runner->Done()) << runner->Error();
    auto frames = Gesture(rec->frames);
    ExpectTwoFingerFrames(frames);
    const Vec2 centre(540, 1920 - 960);
    double last = -1;
    for (size_t f = 0; f < frames.size(); ++f) {
        EXPECT_NEAR(Distance(frames[f][0], frames[f][1]), 300, 1e-3) << f;
        EXPECT_NEAR(glm::length((frames[f][0].position + frames[f][1].position) * 0.5f - centre), 0, 1e-3) << f;
        const Vec2 arm = frames[f][0].position - centre;
        const double angle = std::atan2(arm.y, arm.x) * 180 / std::acos(-1.0);
        EXPECT_GT(angle, last - 1e-6) << "turns counter-clockwise as seen on the screen, frame " << f;
        last = angle;
    }
    EXPECT_NEAR(last, 90, 1e-3);
}

TEST_F(ScriptRun, Pan2MovesTwoFingersTogether) {
    auto* rec = Object::Create("R")->AddComponent<TouchRecording>();
    Run("pan2 300 500 700 900 0.25\n");
    ASSERT_TRUE(runner->Done()) << runner->Error();
    auto frames = Gesture(rec->frames);
    ExpectTwoFingerFrames(frames);
    for (auto& f : frames) {
        EXPECT_NEAR(glm::length(f[1].position - f[0].position - Vec2(200, 0)), 0, 1e-3);
        EXPECT_NEAR(glm::length(f[0].deltaPosition - f[1].deltaPosition), 0, 1e-3);
    }
    EXPECT_EQ((frames.back()[0].position + frames.back()[1].position) * 0.5f, Vec2(700, 1920 - 900));
}

TEST_F(ScriptRun, WaitLogCountsOnlyLinesWrittenAfterTheStepBegan) {
    auto* talker = Object::Create("T")->AddComponent<Talker>();
    talker->frame = 3;
    // The line of frame 3 is written while the first wait runs; the second wait only
    // ends on the next one.
    cli::Script script = ParseScript("wait frames 5\nwait log answer is 42\n", "t.script");
    runner = std::make_unique<ScriptRunner>(std::move(script), ScriptRunner::Host{&stages, nullptr});
    runner->Poll();
    for (int i = 0; i < 20; ++i) {
        Step(kFrame);
        runner->Poll();
    }
    EXPECT_FALSE(runner->Done());
    EXPECT_EQ(runner->Current(), "t.script:2: wait log answer is 42");
    talker->frame = Time::frameCount() + 2;
    Step(kFrame);
    runner->Poll();
    EXPECT_FALSE(runner->Done());
    Step(kFrame);
    runner->Poll();
    EXPECT_TRUE(runner->Done());
}

TEST_F(ScriptRun, PauseAndResumeArriveInAPhonesOrder) {
    auto* events = Object::Create("E")->AddComponent<AppEvents>();
    Run("pause\nwait frames 2\nresume\n");
    ASSERT_TRUE(runner->Done()) << runner->Error();
    EXPECT_EQ(events->seen, (std::vector<std::string>{"focus lost", "pause", "resume", "focus"}));
    EXPECT_FALSE(Application::isPaused());

    // A paused application cannot be paused again, nor a running one resumed.
    Run("pause\npause\n");
    EXPECT_TRUE(runner->Failed());
    EXPECT_EQ(runner->Error(), "t.script:2: pause: the application is paused already");
    Run("resume\nresume\n");
    EXPECT_EQ(runner->Error(), "t.script:2: resume: the application is not paused");
}

TEST_F(ScriptRun, NetworkOfflineFailsRequestsThatStartAfterIt) {
    auto server = devserver::DevServer::Start({});
    ASSERT_TRUE(server) << server.error();
    (*server)->Put("/ping", "pong");
    HttpClient::SetCaFile((*server)->CaFile());
    auto get = [&] {
        HttpRequest request;
        request.url = (*server)->Url("/ping");
        return HttpClient::Get(std::move(request));
    };
    ASSERT_TRUE(get()) << "reachable before the step";

    Run("network offline\n");
    ASSERT_TRUE(runner->Done());
    EXPECT_EQ(Network::Reachability(), NetworkReachability::NotReachable);
    HttpResult offline = get();
    EXPECT_FALSE(offline);
    EXPECT_EQ(offline.failure, HttpFailure::Network);

    Run("network mobile\n");
    EXPECT_EQ(Network::Reachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_TRUE(get()) << "back on a network, new requests go out again";
    HttpClient::ResetStatics();
}

TEST_F(ScriptRun, LinksAndLowMemoryReachTheirListenersOrSayNobodyListens) {
    Run("link vistel://open?product=p1\nlowmemory\n");
    ASSERT_TRUE(runner->Done());
    EXPECT_TRUE(logs->Has(LogType::Warning,
                          "Application: deep link kept until something listens for links: vistel://open?product=p1"));
    EXPECT_EQ(Application::TakeUnheardDeepLink(), "vistel://open?product=p1");
    EXPECT_EQ(Application::TakeUnheardDeepLink(), "") << "handed over once";
    EXPECT_TRUE(logs->Has(LogType::Warning, "Application: low-memory notification not handled (nothing listens for it yet)"));

    std::vector<std::string> links;
    int lows = 0;
    Application::deepLinkActivated().Add([&](const std::string& url) { links.push_back(url); });
    Application::lowMemory().Add([&] { ++lows; });
    Run("link vistel://open?promo=spring\nlowmemory\nlowmemory\n");
    EXPECT_EQ(links, (std::vector<std::string>{"vistel://open?promo=spring"}));
    EXPECT_EQ(lows, 2);
}

TEST_F(ScriptRun, AnArStepWithoutASessionFailsNamingItsLine) {
    Run("wait frames 1\nar plane-after 2\n");
    EXPECT_TRUE(runner->Failed());
    EXPECT_EQ(runner->Error(),
              "t.script:2: ar plane-after 2: the simulated AR session is not there yet (no AR provider is registered)");

    // A registered provider gets the step and decides when it has finished.
    std::vector<double> delays;
    int polls = 0;
    ArScript::SetHandler([&](const ArScriptStep& s) -> Result<ArScript::Finished> {
        delays.push_back(s.seconds);
        return ArScript::Finished([&] { return ++polls == 3; });
    });
    Run("ar plane-after 2\nwait frames 1\n");
    EXPECT_TRUE(runner->Done()) << runner->Error();
    EXPECT_EQ(delays, (std::vector<double>{2}));
    EXPECT_EQ(polls, 3);
    ArScript::ResetStatics();
}

TEST_F(ScriptRun, TouchesOffTheScreenAndMissingObjectsAreErrors) {
    Object::Create("Hidden")->SetActive(false);
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"tap 2000 10", "t.script:1: tap 2000 10: 2000 10 is off the screen (1080x1920)"},
        {"drag 10 10 10 -5 1", "t.script:1: drag 10 10 10 -5 1: 10 -5 is off the screen (1080x1920)"},
        {"pinch 100 500 300 100 1", "t.script:1: pinch 100 500 300 100 1: -50 500 is off the screen (1080x1920)"},
        {"tap Canvas/Nothing", "t.script:1: tap Canvas/Nothing: no object 'Canvas/Nothing'"},
        {"hold Hidden 1", "t.script:1: hold Hidden 1: 'Hidden' is not active"},
        {"type hello", "t.script:1: type (5 characters): no text input has the focus (tap one first)"},
    };
    for (auto& c : cases) {
        Run(c.script);
        EXPECT_TRUE(runner->Failed()) << c.script;
        EXPECT_EQ(runner->Error(), c.error);
    }
}

TEST_F(ScriptRun, AThreeDObjectIsTouchedAtItsProjectedCentreUnlessTheUiCoversIt) {
    auto* rec = Object::Create("R")->AddComponent<TouchRecording>();
    Object* eye = Object::Create("Camera");
    eye->transform().SetPosition({0, 0, -10});
    Camera* camera = eye->AddComponent<Camera>();
    Object* cube = Object::Create("Cube");
    cube->transform().SetPosition({2, 1, 0});
    cube->AddComponent<MeshFilter>()->sharedMesh = Mesh::Cube(1);
    cube->AddComponent<MeshRenderer>();
    Step(kFrame);

    Run("tap Cube\n");
    ASSERT_TRUE(runner->Done()) << runner->Error();
    const Vec3 expected = camera->WorldToScreenPoint({2, 1, 0});
    ASSERT_FALSE(rec->frames.empty());
    auto began = std::find_if(rec->frames.begin(), rec->frames.end(), [](auto& f) { return !f.empty(); });
    ASSERT_NE(began, rec->frames.end());
    EXPECT_NEAR(glm::length((*began)[0].position - Vec2(expected.x, expected.y)), 0, 1e-3);
    EXPECT_GT(expected.x, 540) << "right of the centre, as the cube stands";

    // A screen-space panel over everything takes the touch first.
    Object* canvas = Object::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    Object* panel = Object::Create("Panel", canvas);
    panel->AddComponent<RectTransform>()->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    panel->AddComponent<Image>();
    Step(kFrame);
    Run("tap Cube\n");
    EXPECT_EQ(runner->Error(), "t.script:1: tap Cube: 'Cube' is covered by 'Canvas/Panel'");
    // A UI element is fine when the hit is itself or what lies on it.
    Run("tap Canvas/Panel\n");
    EXPECT_TRUE(runner->Done()) << runner->Error();
}

// What the product controller shows, changed on chosen frames: a product loaded and
// initialised with its first mode, a mode applied, the product unloaded while another
// one loads (its last mode stays behind).
struct ProductState : Component {
    VISTEL_COMPONENT(ProductState)
public:
    struct Shown {
        int64_t frame;
        std::string product;  // empty: unloaded
        int32_t mode;
    };
    std::vector<Shown> plan;
    void Update() override {
        for (const Shown& s : plan) {
            if (Time::frameCount() != s.frame) continue;
            VistelAssetLoader::LoadedProduct = s.product;
            VistelControl::didLoadScene = VistelControl::didInitProduct = !s.product.empty();
            VistelControl::mode = s.mode;
            VistelControl::stateValid = true;
        }
    }
};

// A wait for what the screen shows waits for it as it holds from the step's beginning,
// looked at from the next frame on (which has taken in a tap or a link of the step
// before): neither a product or mode shown earlier in the run nor the one still shown in
// the frame the step began counts once it has gone. Each script waits 5 frames first.
TEST_F(ScriptRun, AWaitForProductOrModeWaitsForItAsItHoldsFromTheStepOn) {
    using Shown = ProductState::Shown;
    struct Case {
        const char* name;
        const char* stage;
        std::vector<Shown> plan;
        int64_t endsOn;  // the frame the wait ends on
    } cases[] = {
        {"ModeAppliedEarlierThenAnother", "mode:1", {{2, "a", 1}, {3, "a", 0}, {20, "a", 1}}, 20},
        {"ProductUnloadedKeepsItsLastMode", "mode:1", {{2, "a", 1}, {6, "", 1}, {20, "b", 1}}, 20},
        {"ModeHeldAlready", "mode:1", {{2, "a", 1}}, 6},
        {"ProductOpenedAgain", "product:a", {{2, "a", 0}, {6, "", 0}, {20, "a", 0}}, 20},
        {"AnotherProductShown", "product:b", {{2, "a", 0}, {20, "b", 0}}, 20},
        {"ProductShownAlready", "product:a", {{2, "a", 0}}, 6},
    };
    for (const Case& c : cases) {
        auto* state = Object::Create(c.name)->AddComponent<ProductState>();
        for (Shown s : c.plan) {
            s.frame += Time::frameCount();
            state->plan.push_back(s);
        }
        const int64_t start = Time::frameCount();
        cli::Script script = ParseScript("wait frames 5\nwait " + std::string(c.stage) + "\n", "t.script");
        runner = std::make_unique<ScriptRunner>(std::move(script), ScriptRunner::Host{&stages, nullptr});
        runner->Poll();
        int64_t endedOn = -1;
        for (int i = 0; i < 40 && endedOn < 0; ++i) {
            Step(kFrame);
            stages.Poll();
            runner->Poll();
            if (runner->Done()) endedOn = Time::frameCount() - start;
        }
        EXPECT_EQ(endedOn, c.endsOn) << c.name;
        DestroyImmediate(state->gameObject());
        VistelControl::ResetStatics();
        VistelAssetLoader::LoadedProduct.clear();
    }
}

}  // namespace
}  // namespace vistel::test
