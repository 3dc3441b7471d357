// vistel-countly: a local stand-in for a Countly server, for demos and manual runs. It
// answers the /i endpoint over TLS on 127.0.0.1 as a Countly server does (200 with
// {"result":"Success"}) and prints one line per request it took in, with the
// application key left out.

#include <csignal>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "devserver/dev_server.h"

namespace {

// Turns the command line into DevServer options, starts the server, gives it one fixed answer for
// /i and then sleeps until a signal sets g_stop. Requests reach the output through the onRequest
// callback, which runs on server threads while main waits. The callback has to be in the options
// before Start, which receives its own copy of them.
constexpr int kExitOk = 0, kExitFailed = 1, kExitUsage = 2;

const char* kUsage = R"(usage: vistel-countly [--port P] [--tls-dir DIR]

Answers Countly's /i endpoint over HTTPS on 127.0.0.1 until stopped (SIGINT or SIGTERM).
Once ready it prints
  listening on https://127.0.0.1:PORT/i
and then a line for every request: "request " and the query, with app_key=***.

Options:
  --port P        the port (default 0: any free port)
  --tls-dir DIR   the CA (ca.pem) and server certificate; made there when missing and
                  reused otherwise, so it can share the content server's CA
  -h, --help      this text

Exit status: 0 after a normal stop, 1 when it cannot listen, 2 wrong usage.
)";

// The handler just sets a flag of a type that a signal handler may write. Stopping locks a mutex
// and joins threads, so that work is left to main.
volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// The query with the application key's value replaced.
std::string Redacted(std::string target) {
    size_t at = target.find("app_key=");
    if (at == std::string::npos) return target;
    // 8 is the length of "app_key=". In "/i?app_key=abc&x=1" the name is at 3, the value runs from
    // 11 to 14, and the result is "/i?app_key=***&x=1".
    size_t start = at + 8;
    size_t end = target.find('&', start);
    target.replace(start, (end == std::string::npos ? target.size() : end) - start, "***");
    return target;
}

}  // namespace

int main(int argc, char** argv) {
    vistel::devserver::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advances the loop's own i, so the value is not parsed as an option afterwards. With no
        // value left it ends the process, which the catch around stoi does not intercept.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "vistel-countly: " << a << " needs a value\n" << kUsage;
                std::exit(kExitUsage);
            }
            return argv[++i];
        };
        if (a == "-h" || a == "--help") {
            std::cout << kUsage;
            return kExitOk;
        } else if (a == "--port") {
            try {
                options.port = std::stoi(value());
            } catch (...) {
                std::cerr << "vistel-countly: --port takes a number\n";
                return kExitUsage;
            }
        } else if (a == "--tls-dir") {
            options.tlsDir = value();
        } else {
            std::cerr << "vistel-countly: unknown option " << a << "\n" << kUsage;
            return kExitUsage;
        }
    }
    options.onRequest = [](const vistel::devserver::RequestRecord& r) {
        if (r.path != "/i") return;
        std::string line = "request " + Redacted(r.target) + "\n";
        // One call per line keeps lines from concurrent server threads whole; the flush shows them
        // at once when stdout is a pipe.
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    };
    auto started = vistel::devserver::DevServer::Start(options);
    if (!started) {
        std::cerr << "vistel-countly: " << started.error() << "\n";
        return kExitFailed;
    }
    auto& server = *started;
    // In place before the ready line is printed, so a script that waits for that line gets this
    // answer.
    server->Put("/i", R"({"result":"Success"})");
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("listening on %s/i\n", server->Origin().c_str());
    std::fflush(stdout);
    while (!g_stop) ::pause();
    server->Stop();
    return kExitOk;
}
