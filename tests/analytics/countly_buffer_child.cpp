// Helper process of the buffer kill tests, run until it is killed, reporting on standard
// output what it has finished:
//   countly_buffer_child DIR save     queues one large event after another and saves the
//                                     buffer after each ("saved N")
//   countly_buffer_child DIR session  opens a session against a server that cannot be
//                                     reached and queues one event after another, saving
//                                     nothing itself ("queued N")

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "analytics/countly_behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/log/log.h"
#include "platform/store/files.h"
#include "platform/store/prefs.h"
#include "platform/store/settings.h"

namespace {
class Quiet final : public vistel::LogHandler {
public:
    void Message(vistel::LogType, const std::string&) override {}
};
}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[2], "save") != 0 && std::strcmp(argv[2], "session") != 0)) {
        std::fprintf(stderr, "usage: countly_buffer_child DATA-DIR save|session\n");
        return 2;
    }
    using namespace vistel;
    const std::string dir = argv[1];
    Files::SetDataPath(dir);
    Log::SetHandler(std::make_shared<Quiet>());
    Engine engine;
    auto* client = Object::Create("Countly")->AddComponent<CountlyBehaviour>();
    if (std::strcmp(argv[2], "save") == 0) {
        const std::string pad(4000, 'x');
        for (int i = 0;; ++i) {
            client->SendEvent("e" + std::to_string(i) + "-" + pad);
            client->SaveBuffer();
            std::printf("saved %d\n", i + 1);
            std::fflush(stdout);
        }
    }
    if (!Prefs::Open(dir + "/prefs.db")) return 1;
    Settings::Set("analytics-host", "127.0.0.1:1");  // nothing listens there
    Settings::Set("app-key", "0f1e2d3c4b5a69788796a5b4c3d2e1f00f1e2d3c");
    client->SetIsEnabled(true);
    std::printf("queued 0\n");
    std::fflush(stdout);
    for (int i = 0;; ++i) {
        client->SendEvent("tap-" + std::to_string(i));
        std::printf("queued %d\n", i + 1);
        std::fflush(stdout);
    }
}
