// vistel-serve: serves a packed content tree over TLS on 127.0.0.1, for development,
// demos and tests, with optional Basic authentication and scripted faults.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "devserver/dev_server.h"
#include "serve/fault_rules.h"

namespace {

namespace fs = std::filesystem;

constexpr int kExitOk = 0, kExitFailed = 1, kExitUsage = 2;

// Kept in step by hand with the argument loop in main and the words ParseFaultRule accepts;
// nothing checks that they agree.
const char* kUsage = R"(usage: vistel-serve --root OUT [OPTIONS]

Serves the tree that vistel-pack wrote (OUT/2/...) over HTTPS on 127.0.0.1 until it is
stopped (SIGINT or SIGTERM). Once ready it prints the CA certificate to trust and then
  listening on https://127.0.0.1:PORT/2/

Options:
  --root OUT            the folder that holds the packed tree 2/ (required)
  --port P              the port (default 0: any free port)
  --tls-dir DIR         the CA (ca.pem) and server certificate; made there when the folder
                        is empty or missing, reused otherwise (default: a fresh temporary
                        folder, removed on exit)
  --user U              ask for HTTP Basic authentication with this user name ...
  --password-file F     ... and the password in the first line of F (never printed)
  --realm R             the authentication realm (default: vistel)
  --rules FILE          fault rules, one per line (below)
  --fault RULE          one fault rule; may be given many times, applied after --rules
  --quiet               no line per request on standard error
  -h, --help            this text

Fault rules: PATH WORD...; a path's replies are used one per request, then the file is
served (or the `always` reply). PATH is the path as requested: scene archives are asked
for as /2//assetbundles/Android/NAME. Words:
  NNN (a status instead of the file), times N, burst N (N x 429), x-error TEXT,
  header NAME TEXT, body TEXT, truncate N, drop-after N, extra N, stall-after N,
  delay MS, body-delay MS, always.
Examples:
  /2/config_vistel.json 503 times 2
  /2/strings.json 400 x-error "12 quota"
  /2/images/tile.png burst 3
  /2/prod/video.mp4 truncate 1000 always
  /2//assetbundles/Android/prod delay 1500

Exit status: 0 after a normal stop, 1 when it cannot serve, 2 wrong usage.
)";

// Returns the exit status so that main can report and leave in one statement. Messages go to
// standard error, which keeps standard output for the help text and the two startup lines.
int Usage(const std::string& error) {
    std::fprintf(stderr, "vistel-serve: %s\n(vistel-serve --help shows how to use it)\n", error.c_str());
    return kExitUsage;
}

int Failed(const std::string& error) {
    std::fprintf(stderr, "vistel-serve: %s\n", error.c_str());
    return kExitFailed;
}

// Binary mode keeps carriage returns, which the callers deal with themselves. An empty file gives
// an empty text and true: copying nothing marks only `ss` as failed, and that state is not looked
// at.
bool ReadText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

}  // namespace

// Works in a fixed order: arguments, checks between them, password and rules, then the server. A
// bad rule or unreadable file therefore ends the program before a port is opened. Arguments are
// handled left to right, so an error before --help wins over it.
int main(int argc, char** argv) {
    vistel::devserver::Options options;
    std::string passwordFile, rulesFile;
    std::vector<std::string> faults;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument whatever it looks like and moves `i` past it. It returns false
        // only when no argument is left.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return kExitOk;
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--root" || arg == "--tls-dir" || arg == "--user" || arg == "--password-file" ||
                   arg == "--realm" || arg == "--rules" || arg == "--fault" || arg == "--port") {
            if (!value(v)) return Usage(arg + " needs a value");
            // A repeated option replaces its earlier value, except --fault, which collects them
            // all in order.
            if (arg == "--root") options.root = v;
            else if (arg == "--tls-dir") options.tlsDir = v;
            else if (arg == "--user") options.user = v;
            else if (arg == "--password-file") passwordFile = v;
            else if (arg == "--realm") options.realm = v;
            else if (arg == "--rules") rulesFile = v;
            else if (arg == "--fault") faults.push_back(v);
            else {
                char* end = nullptr;
                const long port = std::strtol(v.c_str(), &end, 10);
                // strtol stops at the first character that is not part of a number, so `80x`
                // leaves `*end` at x. An empty value leaves it at the terminator and needs its own
                // test. A number too large for long comes back as LONG_MAX, which the upper limit
                // refuses.
                if (v.empty() || *end || port < 0 || port > 65535) return Usage("--port needs a number from 0 to 65535");
                options.port = int(port);
            }
        } else {
            return Usage("unknown argument " + arg);
        }
    }
    if (options.root.empty()) return Usage("--root is required");
    // The two tests differ exactly when one option is given without the other.
    if (options.user.empty() != passwordFile.empty()) return Usage("--user and --password-file go together");
    // Basic authentication sends user:password as one string, split at the first colon, so a colon
    // in the name would move the split.
    if (options.user.find(':') != std::string::npos) return Usage("a Basic user name cannot contain ':'");
    // The realm travels inside double quotes in the authentication header, and a quote of its own
    // would end it early.
    if (options.realm.find('"') != std::string::npos) return Usage("the realm cannot contain '\"'");

    std::error_code ec;
    // The error_code overloads report a missing or unreadable path as false instead of throwing.
    if (!fs::is_directory(options.root, ec)) return Failed(options.root + ": not a folder");
    if (!fs::exists(fs::path(options.root) / "2" / "AR_media_uploads.json", ec)) {
        std::fprintf(stderr, "vistel-serve: warning: %s/2/AR_media_uploads.json is missing; pack into %s first\n",
                     options.root.c_str(), options.root.c_str());
    }
    if (!passwordFile.empty()) {
        std::string text;
        if (!ReadText(passwordFile, text)) return Failed("cannot read the password file " + passwordFile);
        // With no line end the search gives npos and the whole text is kept; `secret\r\nnote`
        // gives `secret`.
        options.password = text.substr(0, text.find_first_of("\r\n"));
        if (options.password.empty()) return Failed("the password file " + passwordFile + " starts with an empty line");
        struct stat st;
        // 077 covers the group and other permission bits: mode 0600 passes, 0640 warns. If stat
        // fails, only the warning is lost.
        if (::stat(passwordFile.c_str(), &st) == 0 && (st.st_mode & 077)) {
            std::fprintf(stderr, "vistel-serve: warning: %s can be read by others (chmod 600 it)\n",
                         passwordFile.c_str());
        }
    }
    std::vector<vistel::serve::FaultRule> rules;
    if (!rulesFile.empty()) {
        std::string text;
        if (!ReadText(rulesFile, text)) return Failed("cannot read the rules file " + rulesFile);
        auto parsed = vistel::serve::ParseFaultRules(text);
        if (!parsed) return Failed(rulesFile + ": " + parsed.error());
        rules = std::move(*parsed);
    }
    // Added after the file's rules, so they come later in the queue of the same path. A mistake
    // here is wrong usage (2), one in the rules file a failure (1).
    for (const auto& f : faults) {
        auto rule = vistel::serve::ParseFaultRule(f);
        if (!rule) return Usage("--fault '" + f + "': " + rule.error());
        if (!rule->path.empty()) rules.push_back(std::move(*rule));
    }
    for (const auto& r : rules) {
        // Matches only at the start of the path. Skipping two characters drops the leading /2, so
        // /2/assetbundles/x is shown as /2//assetbundles/x.
        if (r.path.find("/2/assetbundles/") == 0) {
            std::fprintf(stderr, "vistel-serve: warning: the application asks for %s as /2/%s\n", r.path.c_str(),
                         r.path.c_str() + 2);
        }
    }
    if (!quiet) {
        // Must be set before Start, which takes the options over by move.
        options.onRequest = [](const vistel::devserver::RequestRecord& r) {
            std::fprintf(stderr, "%s %s %d\n", r.method.c_str(), r.target.c_str(), r.status);
        };
    }

    // Stop signals are taken by sigwait below; every server thread inherits the mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    // Has to come before Start: a thread created earlier would leave these signals unblocked, and
    // one delivered there would end the process without Stop. A signal that arrives during startup
    // stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    auto server = vistel::devserver::DevServer::Start(std::move(options));
    if (!server) return Failed("cannot serve: " + server.error());
    // Installed before the address is printed, so a client that waits for that line meets the
    // faults from its first request.
    vistel::serve::ApplyFaultRules(**server, rules);
    // Made absolute because --tls-dir may be relative, and the reader of this line may run in
    // another folder.
    std::printf("ca file: %s\n", fs::absolute((*server)->CaFile()).c_str());
    std::printf("listening on %s/2/\n", (*server)->Origin().c_str());
    // Standard output is fully buffered when it goes to a pipe. Without the flush, a parent
    // process waiting for the address would see nothing while main sits in sigwait.
    std::fflush(stdout);

    int signal = 0;
    // Blocks until one of the three signals arrives; whichever it is, the server is stopped and
    // the exit status is 0.
    sigwait(&stopSignals, &signal);
    (*server)->Stop();
    if (!quiet) std::fprintf(stderr, "vistel-serve: stopped\n");
    return kExitOk;
}
