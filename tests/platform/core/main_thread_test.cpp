// Main-thread-only operations check their caller's thread in builds with assertions.

#include "platform/core/main_thread.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"

namespace vistel {
namespace {

// Has no callbacks; it only gives AddComponent a type to add.
class Idle : public Component {
    VISTEL_COMPONENT(Idle)
};

TEST(MainThreadDeathTest, ACallFromAnotherThreadAbortsNamingTheOperation) {
#ifdef NDEBUG
    // Leaves the test at once, so the death checks below do not run when NDEBUG is defined.
    GTEST_SKIP() << "checked only in builds with assertions";
#endif
    // This style runs the test program anew for each death check instead of continuing in a forked
    // copy, which suits statements that start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*call)(Object*);
        const char* message;
    };
    const Case cases[] = {
        {"AddComponent", [](Object* o) { o->AddComponent<Idle>(); }, "AddComponent: called off the main thread"},
        {"SetActive", [](Object* o) { o->SetActive(false); }, "SetActive: called off the main thread"},
        {"LoadScene", [](Object*) { SceneManager::LoadScene("Main"); }, "SceneManager.LoadScene: called off the main thread"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message is matched against the child's standard error, so the child first installs a
        // handler that logs there. The engine is also built in the child, on a different thread
        // from the one that makes the call.
        EXPECT_DEATH(
            {
                Log::SetHandler(std::make_shared<StderrLogHandler>());
                Engine engine;
                Object* o = Object::Create("O");
                std::thread([&] { c.call(o); }).join();
            },
            c.message);
    }
}

TEST(MainThread, TheEngineThreadIsTheMainThreadAndOthersAreNot) {
    Engine engine;
    EXPECT_TRUE(MainThread::IsCurrent());
    // Starts as true, so that only the other thread can turn it false. The join makes the value
    // ready to read.
    bool elsewhere = true;
    std::thread([&] { elsewhere = MainThread::IsCurrent(); }).join();
    EXPECT_FALSE(elsewhere);
    // On the main thread the checked operations simply run.
    Object* o = Object::Create("O");
    o->AddComponent<Idle>();
    o->SetActive(false);
    o->SetActive(true);
}

}  // namespace
}  // namespace vistel
