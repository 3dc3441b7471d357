// Helper process of the buffer kill test: queues one large event after another and saves
// the buffer after each, reporting every finished save on standard output, until killed.

#include <cstdio>
#include <memory>
#include <string>

#include "analytics/countly_behaviour.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/log/log.h"
#include "platform/store/files.h"

namespace {
class Quiet final : public vistel::LogHandler {
public:
    void Message(vistel::LogType, const std::string&) override {}
};
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: countly_buffer_child DATA-DIR\n");
        return 2;
    }
    using namespace vistel;
    Files::SetDataPath(argv[1]);
    Log::SetHandler(std::make_shared<Quiet>());
    Engine engine;
    auto* client = Object::Create("Countly")->AddComponent<CountlyBehaviour>();
    const std::string pad(4000, 'x');
    for (int i = 0;; ++i) {
        client->SendEvent("e" + std::to_string(i) + "-" + pad);
        client->SaveBuffer();
        std::printf("saved %d\n", i + 1);
        std::fflush(stdout);
    }
}
