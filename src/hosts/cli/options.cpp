/*
 * Parses the arguments of `vistel run` and prints their help. ParseRunOptions looks up each name
 * in Table, and the row it finds checks and stores the value through its own apply function, so a
 * new option needs a row and a member of RunOptions but no change to the parser. Errors travel as
 * text, where an empty string means success, and the loop stops at the first one. Rules about two
 * options are tested after the loop, so their order on the command line does not matter.
 */
#include "hosts/cli/options.h"

#include <charconv>
#include <functional>
#include <sstream>

namespace vistel::cli {

namespace {

// One row of the table. `arg` decides whether the parser takes a value, and it is also the
// placeholder shown in the help and in the message about a missing value.
struct Option {
    const char* name;
    const char* arg;  // nullptr: a flag
    const char* help;
    std::function<std::string(RunOptions&, const std::string&)> apply;  // returns an error text
};

// Accepts the text only if all of it is a number: "1.5" passes, while "1.5s" leaves the "s" unread
// and fails. `out` is written only on success, so a default survives a bad value.
std::string Number(const std::string& text, double& out, double min) {
    double v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // Written as !(v >= min) rather than v < min so that NaN, for which every comparison is false,
    // is refused too.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !(v >= min)) return "not a valid number: " + text;
    out = v;
    return {};
}

// Built on the first call and kept for the life of the process, so pointers to its rows stay
// valid. The order of the rows is the order of the help.
const std::vector<Option>& Table() {
    static const std::vector<Option> table = {
        {"--content-host", "H", "content server host[:port]; the endpoint is https://H/2/",
         [](RunOptions& o, const std::string& v) { o.contentHost = v; return std::string(); }},
        {"--analytics-host", "H", "analytics server host[:port]",
         [](RunOptions& o, const std::string& v) { o.analyticsHost = v; return std::string(); }},
        {"--app-key", "K", "analytics application key",
         [](RunOptions& o, const std::string& v) { o.appKey = v; return std::string(); }},
        {"--ca-file", "F", "trust only this CA file (PEM) for TLS",
         [](RunOptions& o, const std::string& v) { o.caFile = v; return std::string(); }},
        {"--data-dir", "D", "persistent data folder (cache, preferences, analytics buffer)",
         [](RunOptions& o, const std::string& v) { o.dataDir = v; return std::string(); }},
        {"--headless", nullptr, "run without a window (the default unless --window)",
         [](RunOptions& o, const std::string&) { o.headless = true; return std::string(); }},
        {"--window", nullptr, "open a window",
         [](RunOptions& o, const std::string&) { o.window = true; return std::string(); }},
        {"--size", "WxH", "window or screenshot size in pixels (default 1080x1920)",
         [](RunOptions& o, const std::string& v) {
             // For "1080x1920" the stream yields 1080, 'x' and 1920, and reading the last number
             // runs into the end of the text. That is why eof is required: "1080x1920p" stops at
             // the "p" and is refused. The members are set only after all tests, so width and
             // height change together or not at all.
             int w = 0, h = 0;
             char x = 0;
             std::istringstream s(v);
             if (!(s >> w >> x >> h) || x != 'x' || w <= 0 || h <= 0 || !s.eof()) return "not a size WxH: " + v;
             o.width = w;
             o.height = h;
             return std::string();
         }},
        {"--network", "lan|mobile|offline", "the reachability the application sees (default: the machine's)",
         [](RunOptions& o, const std::string& v) {
             // An omitted option leaves the member empty, which is how the machine's own
             // reachability is told from a chosen one.
             if (v != "lan" && v != "mobile" && v != "offline") return "--network takes lan, mobile or offline, not " + v;
             o.network = v;
             return std::string();
         }},
        {"--until", "STAGE",
         "exit 0 once reached: asset-list, loading, prompt, config-ready, language, welcome, main, grid, "
         "product:NAME, mode:N",
         [](RunOptions& o, const std::string& v) { o.until = v; return std::string(); }},
        {"--timeout", "SECONDS", "exit 3 when the stage, or the end of the script, is not reached in time",
         [](RunOptions& o, const std::string& v) { return Number(v, o.timeout, 0); }},
        {"--answer", "k=v,...", "answers for the screens: user=U, pass-file=F, lang=EN, consent=yes|no, continue=yes",
         [](RunOptions& o, const std::string& v) { return ParseAnswers(v, o.answers); }},
        {"--frame-dt", "SECONDS", "headless frame step (default 1/60); frames are paced to real time",
         [](RunOptions& o, const std::string& v) {
             // The floor of 0.0001 seconds refuses zero and negative steps.
             std::string e = Number(v, o.frameDt, 0.0001);
             return e;
         }},
        {"--linger", "SECONDS", "keep running that long after the stage is reached",
         [](RunOptions& o, const std::string& v) { return Number(v, o.linger, 0); }},
        {"--screenshot", "FILE", "write a PNG of one frame (at --screenshot-at, else at the end)",
         [](RunOptions& o, const std::string& v) { o.screenshot = v; return std::string(); }},
        {"--screenshot-at", "STAGE", "the stage at which --screenshot is taken",
         [](RunOptions& o, const std::string& v) { o.screenshotAt = v; return std::string(); }},
        {"--screenshots", "DIR", "write one PNG per stage reached into DIR",
         [](RunOptions& o, const std::string& v) { o.screenshotsDir = v; return std::string(); }},
        {"--script", "FILE", "drive the run with the steps of FILE (wait, tap, drag, pinch, screenshot, ...)",
         [](RunOptions& o, const std::string& v) { o.script = v; return std::string(); }},
        {"--quiet", nullptr, "standard error shows only the command's own lines: stages, pictures, downloads, "
                             "and why a run ended early (the whole log: --log-file)",
         [](RunOptions& o, const std::string&) { o.quiet = true; return std::string(); }},
        {"--log-file", "F", "write the whole log to F as well (its folder must exist)",
         [](RunOptions& o, const std::string& v) { o.logFile = v; return std::string(); }},
        {"--link", "URL", "launch the application through this link",
         [](RunOptions& o, const std::string& v) { o.link = v; return std::string(); }},
        {"--ar", "simulated|unsupported", "the AR session the application finds (default simulated)",
         [](RunOptions& o, const std::string& v) {
             if (v != "simulated" && v != "unsupported") return "--ar takes simulated or unsupported, not " + v;
             o.ar = v;
             return std::string();
         }},
    };
    return table;
}

}  // namespace

// Appends to `out` without clearing it, so several --answer options add up. Pairs before a faulty
// item stay in `out`, which callers should therefore ignore when an error comes back.
std::string ParseAnswers(const std::string& text, std::vector<std::pair<std::string, std::string>>& out) {
    static const char* known[] = {"user", "pass-file", "lang", "consent", "continue"};
    size_t start = 0;
    // The test is <= so that a trailing comma is noticed: in "user=U," the comma is at 6, start
    // becomes 7, which equals the size, and the empty item found there is reported as an error. An
    // empty text fails in the same way.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t eq = item.find('=');
        if (eq == std::string::npos || eq == 0) return "--answer items are key=value: " + item;
        // Only the first '=' separates, so "user=a=b" gives the value "a=b". A comma cannot be
        // part of a value, since it has already ended the item.
        std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        bool ok = false;
        for (const char* k : known) ok |= key == k;
        if (!ok) return "--answer does not know '" + key + "'";
        // Checked here because AnswerDriver takes any consent other than "yes" as a no, and
        // "continue" as set whatever its value is.
        if (key == "consent" && value != "yes" && value != "no") return "consent=yes or consent=no";
        if (key == "continue" && value != "yes") return "continue=yes";
        out.emplace_back(key, value);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return {};
}

// Goes through the arguments from left to right. For an option that stores a single value, a later
// occurrence replaces an earlier one.
ParseOutcome ParseRunOptions(const std::vector<std::string>& args) {
    ParseOutcome out;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Ends parsing at once, so arguments after it are not checked, whereas a fault before it
        // is still reported.
        if (a == "--help" || a == "-h") {
            out.help = true;
            return out;
        }
        std::string name = a, value;
        bool inlineValue = false;
        // Splits at the first '=' only, so "--answer=user=U" becomes the name "--answer" and the
        // value "user=U".
        if (auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        const Option* opt = nullptr;
        for (auto& o : Table())
            if (name == o.name) opt = &o;
        if (!opt) {
            out.error = "unknown option: " + a;
            return out;
        }
        // inlineValue decides this, not an empty value, so "--link=" counts as given and does not
        // swallow the next argument.
        if (opt->arg && !inlineValue) {
            if (i + 1 >= args.size()) {
                out.error = std::string(opt->name) + " needs a value (" + opt->arg + ")";
                return out;
            }
            // Advancing i here keeps the loop from reading the value as an option. It is taken as
            // it stands, even if it starts with "--".
            value = args[++i];
        }
        if (std::string e = opt->apply(out.options, value); !e.empty()) {
            out.error = e;
            return out;
        }
    }
    // Two separate flags make this conflict visible; a single one would just keep the last choice.
    // When both rules below are broken, the second message replaces the first.
    if (out.options.window && out.options.headless) out.error = "--window and --headless exclude each other";
    if (!out.options.script.empty() && !out.options.until.empty())
        out.error = "--script and --until exclude each other (a script waits for a stage with 'wait STAGE')";
    return out;
}

std::string RunHelp() {
    std::ostringstream s;
    s << "usage: vistel run [OPTIONS]\n\n"
         "Runs the application from its start-up scene.\n\n"
         "options:\n";
    for (auto& o : Table()) {
        std::string head = std::string("  ") + o.name + (o.arg ? std::string(" ") + o.arg : std::string());
        s << head;
        // Help texts start at column 30. "  --size WxH" has 12 characters and gets 18 spaces; "
        // --network lan|mobile|offline" has exactly 30, leaving no gap, so its help moves to a
        // line of its own.
        if (head.size() < 30) s << std::string(30 - head.size(), ' ');
        else s << "\n" << std::string(30, ' ');
        s << o.help << "\n";
    }
    s << "\nstages: asset-list, loading, prompt, config-ready, language, welcome and main are passed\n"
         "once in a run: a script's 'wait' for one the run has passed ends with the next frame; grid,\n"
         "product:NAME and mode:N are what the screen shows: 'wait' ends on the first frame after its\n"
         "step began on which it holds ('wait mode:1' after a tap on a product's tile waits for that\n"
         "product's mode 1)\n";
    s << "\nexit status: 0 stage reached or normal end, 2 bad arguments, 3 time-out, 1 other failure\n"
         "(also when the stage cannot be reached without a person), 130/143 SIGINT/SIGTERM before the\n"
         "stage; a run that ends before its stage says why in its last line\n"
         "settings may also come from the environment: VISTEL_CONTENT_HOST, VISTEL_ANALYTICS_HOST,\n"
         "VISTEL_APP_KEY, VISTEL_CA_FILE, VISTEL_DATA_DIR\n";
    return s.str();
}

}  // namespace vistel::cli
