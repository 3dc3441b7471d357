// The application in a real X window: `vistel run --window --script` on a virtual X
// server (Xvfb) started by the test. The test looks at the window from outside the
// program (the X server's copy of its pixels) and compares it with the program's own
// picture of the same frame, then drives it with X input events as a mouse would: a
// click on a language button, a right-button drag (two fingers) and the wheel (a pinch).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "content/startup_fixture.h"
#include "devserver/dev_server.h"
#include "hosts/desktop/x11_display.h"
#include "platform/render/png_io.h"

namespace vistel::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The logical screen the application sees; small, so that the window is shown 1:1.
constexpr int kWidth = 360, kHeight = 640;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A child process; killed and reaped when it goes out of scope.
class Child {
public:
    ~Child() { Kill(); }
    // Starts argv with the extra environment; standard output and error go to `out`.
    // `keepFd` stays open in the child (Xvfb writes its display number there).
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& out,
               int keepFd = -1) {
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // The given variables replace those of the same name.
        std::vector<std::string> envText = env;
        for (char** e = environ; *e; ++e) {
            const std::string var = *e;
            const std::string name = var.substr(0, var.find('=') + 1);
            bool replaced = false;
            for (auto& given : env) replaced |= given.rfind(name, 0) == 0;
            if (!replaced) envText.push_back(var);
        }
        std::vector<char*> envp;
        for (auto& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
        const pid_t parent = ::getpid();
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(127);
            const int in = ::open("/dev/null", O_RDONLY);
            const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (in < 0 || o < 0) ::_exit(127);
            ::dup2(in, STDIN_FILENO);
            ::dup2(o, STDOUT_FILENO);
            ::dup2(o, STDERR_FILENO);
            if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
            ::execve(args[0], args.data(), envp.data());
            ::_exit(127);
        }
        return m_pid > 0;
    }
    // The exit status, once it ended within the time; none otherwise.
    std::optional<int> Wait(std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (m_pid > 0 && Clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return std::nullopt;
    }
    bool Running() {
        int status = 0;
        return m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == 0;
    }
    void Kill() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// Starts Xvfb on a display number it picks itself; the display's name (":1"), or empty.
std::string StartXvfb(Child& server, const fs::path& log) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const bool started = server.Start({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                       "800x800x24", "-nolisten", "tcp", "-noreset"},
                                      {}, log, fds[1]);
    ::close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (started && Clock::now() < deadline && number.find('\n') == std::string::npos) {
        if (::poll(&p, 1, 100) <= 0) continue;
        char c[16];
        const ssize_t n = ::read(fds[0], c, sizeof c);
        if (n <= 0) break;
        number.append(c, size_t(n));
    }
    ::close(fds[0]);
    if (number.empty() || number.back() != '\n') return {};
    return ":" + number.substr(0, number.size() - 1);
}

// The whole number that follows `prefix` in the text; none when the prefix is not there.
std::optional<int> NumberAfter(const std::string& text, const std::string& prefix) {
    const size_t at = text.find(prefix);
    if (at == std::string::npos) return std::nullopt;
    size_t end = at + prefix.size();
    int n = 0;
    bool any = false;
    for (; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end, any = true) n = n * 10 + (text[end] - '0');
    return any ? std::optional<int>(n) : std::nullopt;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

class WindowX11 : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("vistel-x11-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        const char* bin = std::getenv("VISTEL_BIN_DIR");
        program = (bin && *bin ? fs::path(bin) : fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Waits until the program's log holds the text; false when it ended or time ran out.
    bool WaitForLog(Child& app, const std::string& text, int seconds = 90) {
        const auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < deadline) {
            if (ReadFile(log).find(text) != std::string::npos) return true;
            if (!app.Running()) return ReadFile(log).find(text) != std::string::npos;
            Pause(20);
        }
        return false;
    }

    fs::path dir, program, log;
};

// The rows of the light bands left of the labels: the language buttons (a headline's
// letters are light too, but never in both columns for long).
std::vector<std::pair<int, int>> LightBands(const RgbaImage& img) {
    std::vector<std::pair<int, int>> bands;
    auto light = [&](int x, int y) {
        const uint8_t* p = img.pixels.data() + (size_t(y) * size_t(img.width) + size_t(x)) * 4;
        return p[0] > 200 && p[1] > 200 && p[2] > 200;
    };
    int start = -1;
    for (int y = 0; y <= img.height; ++y) {
        const bool across = y < img.height && light(img.width / 5, y) && light(img.width / 4, y);
        if (across && start < 0) start = y;
        if (!across && start >= 0) {
            if (y - start >= 20) bands.emplace_back(start, y);
            start = -1;
        }
    }
    return bands;
}

TEST_F(WindowX11, TheWindowShowsTheFrameAndTakesRealMouseInput) {
    ASSERT_TRUE(fs::exists("/usr/bin/Xvfb")) << "Xvfb is missing: ./dev setup installs it (package xvfb)";
    Child xvfb;
    const std::string display = StartXvfb(xvfb, dir / "xvfb.log");
    ASSERT_FALSE(display.empty()) << ReadFile(dir / "xvfb.log");
    X11Display x;
    ASSERT_TRUE(x.Open(display)) << "cannot reach the X server " << display << " with XTEST";
    // The pointer waits in a corner outside the window, so that nothing is hovered.
    x.MoveTo(0, 0);

    auto server = devserver::DevServer::Start({});
    ASSERT_TRUE(server) << server.error();
    auto files = StartupTest::Catalogue({"p1", "p2"});
    for (auto& f : files) (*server)->Put("/2/" + f.path, f.bytes);
    (*server)->Put("/2/AR_media_uploads.json", StartupTest::AssetList(files));

    const fs::path shot = dir / "window.png", script = dir / "window.script";
    std::ofstream(script) << "wait language\n"
                             "wait 0.5\n"
                             "screenshot " << shot.string() << "\n"
                             "# the X click on a language button leads on to the welcome screen\n"
                             "wait welcome\n"
                             "wait log WindowHost: finger 1 up\n"
                             "wait log WindowHost: wheel pinch ended\n";
    log = dir / "vistel.log";
    // Under the sanitizers, what is not ours: SDL's X11 video opens a D-Bus connection whose
    // library keeps an allocation for the life of the process, and Mesa's software
    // rasteriser synchronises its threads in code ThreadSanitizer does not see.
    const fs::path leaks = dir / "lsan.supp", races = dir / "tsan.supp";
    std::ofstream(leaks) << "leak:libdbus-1.so\n";
    std::ofstream(races) << "race:swrast_dri.so\nrace:libgallium\nrace:libLLVM\n";
    const char* tsan = std::getenv("TSAN_OPTIONS");
    Child app;
    ASSERT_TRUE(app.Start({(program / "vistel").string(), "run", "--window", "--size",
                           std::to_string(kWidth) + "x" + std::to_string(kHeight), "--content-host",
                           "127.0.0.1:" + std::to_string((*server)->port()), "--ca-file", (*server)->CaFile(),
                           "--data-dir", (dir / "data").string(), "--network", "lan", "--script", script.string(),
                           "--timeout", "120"},
                          {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11",
                           "LSAN_OPTIONS=suppressions=" + leaks.string() + ":print_suppressions=0",
                           std::string("TSAN_OPTIONS=") + (tsan ? tsan : "") + " suppressions=" + races.string()},
                          log));

    // 1. The picture the X server shows is the frame the program drew.
    ASSERT_TRUE(WaitForLog(app, "Log: vistel: picture " + shot.string())) << ReadFile(log);
    const unsigned long w = x.Find("Vistel");
    ASSERT_NE(w, 0u) << "no window titled Vistel on " << display;
    RgbaImage seen = x.Capture(w);
    auto drawn = ReadPng(shot.string());
    ASSERT_TRUE(drawn) << drawn.error();
    ASSERT_EQ(seen.width, kWidth) << "the window shows the screen 1:1";
    ASSERT_EQ(seen.height, kHeight);
    ASSERT_EQ(drawn->width, kWidth);
    size_t differing = 0;
    for (size_t i = 0; i < seen.pixels.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(seen.pixels[i + size_t(c)]) - int(drawn->pixels[i + size_t(c)])) > 8) {
                ++differing;
                break;
            }
    EXPECT_LT(differing, seen.pixels.size() / 4 / 200) << "more than 0.5 % of the window differs from the picture";

    // 2. A click on the second language button (English) chooses it.
    auto bands = LightBands(seen);
    ASSERT_EQ(bands.size(), 4u) << "the language screen shows four buttons";
    const auto [ox, oy] = x.Origin(w);
    const int bx = kWidth / 2, by = (bands[1].first + bands[1].second) / 2;
    x.MoveTo(ox + bx, oy + by);
    Pause(100);
    x.Button(1, true);
    Pause(100);
    x.Button(1, false);
    ASSERT_TRUE(WaitForLog(app, "Log: vistel: stage welcome reached")) << ReadFile(log);
    EXPECT_NE(ReadFile(log).find("WindowHost: finger 0 down at " + std::to_string(bx) + "," + std::to_string(by)),
              std::string::npos)
        << ReadFile(log);

    // 3. A right-button drag across the empty top of the screen: two fingers, the second
    //    mirrored about the centre, moving in every step.
    const int x0 = 60, y0 = 40, x1 = 300, y1 = 80;
    x.MoveTo(ox + x0, oy + y0);
    Pause(100);
    x.Button(3, true);
    for (int i = 1; i <= 10; ++i) {
        Pause(30);
        x.MoveTo(ox + x0 + (x1 - x0) * i / 10, oy + y0 + (y1 - y0) * i / 10);
    }
    Pause(100);
    x.Button(3, false);
    ASSERT_TRUE(WaitForLog(app, "Log: WindowHost: finger 1 up")) << ReadFile(log);
    const std::string text = ReadFile(log);
    auto at = [](int px, int py) { return std::to_string(px) + "," + std::to_string(py); };
    EXPECT_NE(text.find("WindowHost: finger 0 down at " + at(x0, y0)), std::string::npos) << text;
    EXPECT_NE(text.find("WindowHost: finger 1 down at " + at(kWidth - x0, kHeight - y0)), std::string::npos) << text;
    auto moves = NumberAfter(text, "WindowHost: finger 0 up at " + at(x1, y1) + " after ");
    ASSERT_TRUE(moves) << text;
    EXPECT_GE(*moves, 5) << "the moves in between reached the application";
    EXPECT_NE(text.find("WindowHost: finger 1 up at " + at(kWidth - x1, kHeight - y1)), std::string::npos) << text;

    // 4. The wheel turned away from the user three steps: a pinch about the pointer.
    x.MoveTo(ox + kWidth / 2, oy + 100);
    Pause(50);
    for (int i = 0; i < 3; ++i) {
        x.Button(4, true);
        x.Button(4, false);
        Pause(30);
    }
    auto status = app.Wait(std::chrono::seconds(90));
    ASSERT_TRUE(status) << "the script did not end\n" << ReadFile(log);
    EXPECT_EQ(*status, 0) << ReadFile(log);
    const std::string all = ReadFile(log);
    EXPECT_NE(all.find("WindowHost: wheel pinch at " + at(kWidth / 2, 100)), std::string::npos) << all;
    // Each step spreads the fingers by an eighth of the 90 pixels they start apart: three
    // steps make 123.75, fewer when a busy machine let the wheel rest in between.
    auto apart = NumberAfter(all, "WindowHost: wheel pinch ended ");
    ASSERT_TRUE(apart) << all;
    EXPECT_GT(*apart, 90);
    EXPECT_LE(*apart, 124);

    // The click chose English for good.
    Child prefs;
    ASSERT_TRUE(prefs.Start({(program / "vistel").string(), "prefs", "--data-dir", (dir / "data").string(), "get",
                             "vistel_language"},
                            {}, dir / "prefs.txt"));
    EXPECT_EQ(prefs.Wait(std::chrono::seconds(30)), 0);
    EXPECT_EQ(ReadFile(dir / "prefs.txt"), "vistel_language=EN\n");
}

}  // namespace
}  // namespace vistel::test
