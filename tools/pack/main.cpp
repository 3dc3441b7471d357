// vistel-pack SRC OUT: packs a content folder into the tree a static HTTPS server serves.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pack/packer.h"

namespace {

// These values are listed in the usage text below, so the two must change together. Asking for
// help also ends with 0.
constexpr int kExitPacked = 0, kExitRefused = 1, kExitUsage = 2, kExitFailed = 3;

const char* kUsage = R"(usage: vistel-pack [OPTIONS] SRC OUT

Packs the content folder SRC into the served tree OUT/2/:
  OUT/2/<path>                          every file of SRC at its path
  OUT/2/AR_media_uploads.json           the asset list (filename, slug, path, size,
                                        updated_at, mime_type, checksum of each file)
  OUT/2/assetbundles/Android/<archive>  one scene archive per folder SRC/scenes/<scene>/,
                                        named after the scene with "." replaced by "_"
Names starting with "." are left out. A previous OUT/2 is replaced as a whole once the
new tree is complete; refused input leaves it untouched. The same input packs to the
same bytes.

Refused: two files with one file name anywhere in SRC (also when they differ only in
case), names that a URL cannot carry as they are (blanks, separators, "..", control or
non-ASCII bytes), symbolic links leaving SRC, special files, files over 4 GiB, a scene
folder without scenes/<scene>.scene as its first scene document,
a scene document that is not JSON or names a file the scene folder lacks
or an asset "#name" the document does not define.

Warned about, and packed as asked: configuration files deeper than two folders (not
fetched at start), file names the documents give that no file has, grid products
without a scene folder and scene folders that no grid tile opens.

Options:
  -j, --jobs N   worker threads (default: up to 4)
  -q, --quiet    no progress line and no summary
      --no-sync  do not flush the new tree to disk before it replaces the old one
  -h, --help     this text

Exit status: 0 packed, 1 input refused, 2 wrong usage, 3 writing the tree failed.
)";

// Returns the exit status so that main can report and leave in one statement. It goes to stderr,
// while requested help goes to stdout.
int Usage(const char* error) {
    std::fprintf(stderr, "vistel-pack: %s\n(vistel-pack --help shows how to use it)\n", error);
    return kExitUsage;
}

// Decimal megabytes, not 1024-based: 1500000 bytes give "1.5 MB".
std::string Megabytes(uint64_t bytes) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MB", double(bytes) / 1e6);
    return buf;
}

// A progress line once a pack takes longer than a moment: rewritten in place on a
// terminal, one line every few seconds into a log.
class ProgressLine {
public:
    // m_last is initialised from m_start, which works because m_start is declared before it.
    ProgressLine() : m_tty(::isatty(STDERR_FILENO)), m_start(Clock::now()), m_last(m_start) {}
    void Show(const vistel::pack::PackProgress& p) {
        const auto now = Clock::now();
        // A pack that finishes within a second prints no progress at all.
        if (now - m_start < std::chrono::seconds(1)) return;
        // In a log the first line appears as soon as the first second is over, later ones at least
        // five seconds apart: of calls at 1.2, 4 and 6.3 seconds, the first and last print. A
        // terminal is updated on each call.
        if (!m_tty && now - m_last < std::chrono::seconds(5) && m_shown) return;
        m_last = now;
        m_shown = true;
        // With nothing to pack the share counts as 100, which avoids dividing by zero.
        const double pct = p.totalBytes ? 100.0 * double(p.doneBytes) / double(p.totalBytes) : 100.0;
        // On a terminal "\r" goes back to the line's start and "\033[K" wipes what is left of a
        // longer previous text; in a log each line simply ends.
        std::fprintf(stderr, "%svistel-pack: %zu/%zu items, %s of %s (%.0f%%)%s", m_tty ? "\r" : "", p.doneItems,
                     p.totalItems, Megabytes(p.doneBytes).c_str(), Megabytes(p.totalBytes).c_str(), pct,
                     m_tty ? "\033[K" : "\n");
        std::fflush(stderr);
    }
    // Finishes the terminal's open line so that the next message starts on its own. Log lines have
    // already ended, and if nothing was shown there is nothing to finish.
    void End() {
        if (m_tty && m_shown) std::fputc('\n', stderr);
    }

private:
    using Clock = std::chrono::steady_clock;
    bool m_tty;
    bool m_shown = false;
    Clock::time_point m_start, m_last;
};

}  // namespace

// Reads the options, runs the pack and turns its status into messages and an exit status. Options
// and folders may be mixed in any order.
int main(int argc, char** argv) {
    vistel::pack::PackOptions options;
    bool quiet = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return kExitPacked;
        } else if (arg == "-q" || arg == "--quiet") {
            quiet = true;
        } else if (arg == "--no-sync") {
            options.sync = false;
        } else if (arg == "-j" || arg == "--jobs") {
            if (i + 1 >= argc) return Usage("--jobs needs a number");
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            // *end rejects trailing text such as "4x". An empty argument parses as 0 and a number
            // too large for long as its limit, so the range test catches both.
            if (!end || *end || n < 1 || n > 256) return Usage("--jobs needs a number from 1 to 256");
            options.jobs = unsigned(n);
        } else if (arg == "--") {
            // Everything after "--" is a folder, even with a leading dash; this inner loop uses up
            // the arguments and so ends the outer one too.
            for (++i; i < argc; ++i) positional.push_back(argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-') {
            return Usage(("unknown option " + arg).c_str());
        } else {
            // A lone "-" also lands here, since options need at least two characters.
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) return Usage("expects two folders, SRC and OUT");
    options.src = positional[0];
    options.out = positional[1];

    ProgressLine line;
    // The callback refers to line, which therefore has to live until Pack returns. With --quiet it
    // is left unset.
    if (!quiet) options.progress = [&](const vistel::pack::PackProgress& p) { line.Show(p); };
    const auto result = vistel::pack::Packer::Pack(options);
    // Must come before any message below, or the first would be appended to the progress text.
    line.End();

    // Printed whatever the status, and also with --quiet, which drops only progress and summary.
    for (const auto& w : result.warnings) std::fprintf(stderr, "vistel-pack: warning: %s\n", w.c_str());
    using Status = vistel::pack::PackResult::Status;
    if (result.status == Status::Refused) {
        for (const auto& p : result.problems) std::fprintf(stderr, "vistel-pack: refused: %s\n", p.c_str());
        std::fprintf(stderr, "vistel-pack: nothing written (%zu problem%s)\n", result.problems.size(),
                     result.problems.size() == 1 ? "" : "s");
        return kExitRefused;
    }
    if (result.status == Status::Failed) {
        for (const auto& p : result.problems) std::fprintf(stderr, "vistel-pack: error: %s\n", p.c_str());
        std::fprintf(stderr, "vistel-pack: the previous tree, if any, is unchanged\n");
        return kExitFailed;
    }
    if (!quiet) {
        // The summary goes to stdout, apart from the warnings and errors on stderr.
        std::printf("packed %zu files (%s) and %zu scene archive%s (%s) into %s\n", result.files,
                    Megabytes(result.fileBytes).c_str(), result.archives, result.archives == 1 ? "" : "s",
                    Megabytes(result.archiveBytes).c_str(), result.servedRoot.c_str());
        if (result.hiddenSkipped) std::printf("left out %zu hidden entr%s\n", result.hiddenSkipped,
                                              result.hiddenSkipped == 1 ? "y" : "ies");
    }
    return kExitPacked;
}
