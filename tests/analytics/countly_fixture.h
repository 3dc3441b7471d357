#pragma once
// Analytics test fixture: an engine on a fake clock, a fresh data folder with its
// preference store, a fake wall clock for time stamps and heartbeats, a short error
// delay, and a Countly receiver the client reaches over TLS.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "analytics/countly_behaviour.h"
#include "platform/core/object.h"
#include "platform/net/http_client.h"
#include "platform/store/files.h"
#include "platform/store/prefs.h"
#include "platform/store/settings.h"
#include "support/countly_receiver.h"
#include "support/engine_fixture.h"

namespace vistel::test {

// 40 lower-case hexadecimal digits, as a real application key.
inline constexpr const char* kAppKey = "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c";

// The fake wall clock, in seconds since the epoch (read on the main thread only).
inline std::atomic<int64_t> g_fakeNow{1700000000};

class CountlyTest : public EngineTest {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "countly_test_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        Files::SetDataPath(dir);
        ASSERT_TRUE(Prefs::Open(PrefsPath()));
        Settings::Set("app-key", kAppKey);
        CountlyBehaviour::SetErrorDelay(std::chrono::milliseconds(20));
        CountlyBehaviour::SetClock([] { return CountlyBehaviour::Clock::time_point(std::chrono::seconds(g_fakeNow.load())); });
        auto started = CountlyReceiver::Start();
        ASSERT_TRUE(started) << started.error();
        receiver = std::move(*started);
        HttpClient::SetCaFile(receiver->CaFile());
        Settings::Set("analytics-host", receiver->Host());
    }

    void TearDown() override {
        // The client's teardown ends its session and joins its sender, which still needs the
        // clock, the store and the folder: take it down first.
        for (auto& o : objects)
            if (o) DestroyImmediate(o.get());
        receiver.reset();
        Prefs::Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
        CountlyBehaviour::ResetStatics();
        HttpClient::ResetStatics();
        Settings::Reset();
    }

    std::string PrefsPath() const { return dir + "/prefs.db"; }
    std::string BufferPath() const { return dir + "/countly_buffer.txt"; }

    // A client on a new object; its Start (the first run) comes with the next frame.
    CountlyBehaviour* MakeClient(const std::string& name = "Countly") {
        Object* o = Object::Create(name);
        objects.emplace_back(o);
        return o->AddComponent<CountlyBehaviour>();
    }

    void AdvanceClock(int64_t seconds) { g_fakeNow += seconds; }

    // Polls a condition set by other threads until it holds or the deadline passes.
    static bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (!cond()) {
            if (std::chrono::steady_clock::now() > end) return cond();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::string ReadBuffer() const {
        auto text = Files::ReadAll(BufferPath());
        return text ? *text : std::string("<no file>");
    }

    std::string dir;
    std::unique_ptr<CountlyReceiver> receiver;
    std::vector<Ref<Object>> objects;
};

}  // namespace vistel::test
