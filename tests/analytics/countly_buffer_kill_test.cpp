// A process killed at any moment, also while it saves, leaves the buffer file holding every
// entry of a finished save, whole: never a truncated or emptied file. And during a session,
// every entry queued before the kill is in the file, without any save of its own.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/store/files.h"

extern char** environ;

namespace vistel {
namespace {

struct Killed {
    int saved = 0;      // saves (or queued entries) the helper had reported as finished
    std::string text;   // the buffer file afterwards
    std::string error;
};

// Runs the helper in `dir` until it has reported `atLeast` saves, lets it go on for `extra`
// (so that the kill falls anywhere in its loop, also inside a save), and kills it.
Killed RunAndKill(const std::string& dir, const char* mode, int atLeast, std::chrono::microseconds extra) {
    Killed k;
    int out[2];
    if (::pipe(out) != 0) return {0, {}, "pipe"};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = COUNTLY_BUFFER_CHILD;
    std::vector<char*> args = {program.data(), const_cast<char*>(dir.c_str()), const_cast<char*>(mode), nullptr};
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        return {0, {}, "cannot start the helper"};
    }
    // Reports are read on a thread of their own, so that the last finished save is known
    // however the kill falls.
    std::atomic<int> saved{0};
    std::thread reader([&] {
        FILE* reports = ::fdopen(out[0], "r");
        char line[64];
        int n = 0;
        while (reports && std::fgets(line, sizeof line, reports))
            if (std::sscanf(line, "saved %d", &n) == 1 || std::sscanf(line, "queued %d", &n) == 1) saved = n;
        if (reports) std::fclose(reports);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (saved < atLeast && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    const auto until = std::chrono::steady_clock::now() + extra;
    while (std::chrono::steady_clock::now() < until) {
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    reader.join();
    k.saved = saved;
    if (!WIFSIGNALED(status)) k.error = "the helper ended by itself";
    auto text = Files::ReadAll(dir + "/countly_buffer.txt");
    if (text) k.text = *text;
    else k.error = text.error();
    return k;
}

TEST(CountlyBufferKillTest, KillAtAnyMomentKeepsEverySavedEntryWhole) {
    std::string pattern = (std::filesystem::temp_directory_path() / "countly_kill_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string root = pattern;
    const std::string pad(4000, 'x');
    std::mt19937 random(12345);
    for (int round = 0; round < 12; ++round) {
        const std::string dir = root + "/" + std::to_string(round);
        std::filesystem::create_directories(dir);
        const Killed k = RunAndKill(dir, "save", 40 + int(random() % 40), std::chrono::microseconds(random() % 3000));
        ASSERT_EQ(k.error, "") << "round " << round;
        ASSERT_GE(k.saved, 40);

        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t nl; (nl = k.text.find('\n', start)) != std::string::npos; start = nl + 1)
            lines.push_back(k.text.substr(start, nl - start));
        lines.push_back(k.text.substr(start));
        // The file holds the last finished save, or the one after it: never fewer entries.
        ASSERT_GE(lines.size(), size_t(k.saved)) << "round " << round << ": entries of a finished save were lost";
        ASSERT_LE(lines.size(), size_t(k.saved) + 1) << "round " << round;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string tail = "e" + std::to_string(i) + "-" + pad + "\",\"count\":1}]";
            ASSERT_GE(lines[i].size(), tail.size()) << "round " << round << ": line " << i << " is cut short";
            ASSERT_EQ(lines[i].compare(lines[i].size() - tail.size(), tail.size(), tail), 0)
                << "round " << round << ": line " << i << " is not whole";
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        if (nl > start) lines.push_back(text.substr(start, nl - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

TEST(CountlyBufferKillTest, AKillDuringASessionLosesNothingQueued) {
    std::string pattern = (std::filesystem::temp_directory_path() / "countly_kill_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::string root = pattern;
    std::mt19937 random(678);
    for (int round = 0; round < 12; ++round) {
        const std::string dir = root + "/" + std::to_string(round);
        std::filesystem::create_directories(dir);
        const Killed k = RunAndKill(dir, "session", 20 + int(random() % 60), std::chrono::microseconds(random() % 3000));
        ASSERT_EQ(k.error, "") << "round " << round;
        ASSERT_GE(k.saved, 20);

        // The session's start, then every event queued before the kill (and perhaps the
        // one being queued), in order and whole.
        const auto lines = Lines(k.text);
        ASSERT_GE(lines.size(), size_t(k.saved) + 1) << "round " << round << ": queued entries were lost";
        ASSERT_LE(lines.size(), size_t(k.saved) + 2) << "round " << round;
        EXPECT_NE(lines[0].find("&begin_session=1&metrics="), std::string::npos) << "round " << round;
        for (size_t i = 1; i < lines.size(); ++i) {
            const std::string tail = "&events=[{\"key\":\"tap-" + std::to_string(i - 1) + "\",\"count\":1}]";
            ASSERT_GE(lines[i].size(), tail.size()) << "round " << round << ": line " << i;
            ASSERT_EQ(lines[i].compare(lines[i].size() - tail.size(), tail.size(), tail), 0)
                << "round " << round << ": line " << i << " is not whole: " << lines[i];
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

}  // namespace
}  // namespace vistel
