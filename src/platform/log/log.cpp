/*
 * Formats messages, escapes them and hands them to the current handler, at first one that writes
 * prefixed lines to standard error. Text passes through LogSafe before delivery on the calling
 * thread, and the exception entry points join the same path. One mutex guards the handler pointer
 * and another the writes to standard error; the first is not held while a handler runs.
 */
#include "platform/log/log.h"

#include <charconv>
#include <cstdio>
#include <mutex>

namespace vistel {

namespace {
std::mutex g_handlerMutex;
// The static is built on first use, so logging works even while other globals are being
// initialised. Callers hold g_handlerMutex while they use the returned reference.
std::shared_ptr<LogHandler>& HandlerSlot() {
    static std::shared_ptr<LogHandler> handler = std::make_shared<StderrLogHandler>();
    return handler;
}
std::mutex g_stderrMutex;

const char* Prefix(LogType t) {
    switch (t) {
        case LogType::Log: return "Log: ";
        case LogType::Warning: return "War: ";
        case LogType::Exception: return "Exc: ";
        case LogType::Error:
        case LogType::Assert: return "Err: ";
    }
    return "Log: ";
}

template <class F>
std::string Shortest(F v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
}  // namespace

std::string LogLines(LogType type, const std::string& text) {
    // Every line of a message carries the prefix, so that a reader of the stream can
    // tell each line's level (the configuration is logged as indented JSON).
    const char* prefix = Prefix(type);
    std::string line = prefix;
    for (char c : text) {
        line += c;
        // The prefix follows each break at once, so a text that ends in a line break yields a last
        // line with the prefix alone.
        if (c == '\n') line += prefix;
    }
    line += '\n';
    return line;
}

void StderrLogHandler::Message(LogType type, const std::string& text) {
    const std::string line = LogLines(type, text);
    // The text is complete before the lock is taken and goes out in one write, so messages from
    // several threads do not mix.
    std::lock_guard lock(g_stderrMutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

namespace {
// The length of the well-formed UTF-8 character at text[i] (a lead byte of 0x80 or more),
// or 0 when it is not one: no overlong forms, no surrogates, nothing past U+10FFFF.
size_t Utf8Length(std::string_view text, size_t i) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = at(i);
    size_t n = 0;
    // Narrowing the second byte rules out bad code points without decoding: after E0 anything
    // below A0 is overlong, after ED anything above 9F is a surrogate, after F0 anything below 90
    // is overlong, and after F4 anything above 8F exceeds U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (b >= 0xC2 && b <= 0xDF) n = 2;
    else if (b == 0xE0) n = 3, lo = 0xA0;
    else if (b >= 0xE1 && b <= 0xEC) n = 3;
    else if (b == 0xED) n = 3, hi = 0x9F;
    else if (b >= 0xEE && b <= 0xEF) n = 3;
    else if (b == 0xF0) n = 4, lo = 0x90;
    else if (b >= 0xF1 && b <= 0xF3) n = 4;
    else if (b == 0xF4) n = 4, hi = 0x8F;
    else return 0;
    if (i + n > text.size()) return 0;
    if (at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (size_t k = 2; k < n; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    // Returning 0 makes LogSafe escape both bytes in turn: U+0085 comes out as \xC2\x85.
    if (n == 2 && b == 0xC2 && at(i + 1) <= 0x9F) return 0;  // U+0080..U+009F: C1 controls
    return n;
}
}  // namespace

std::string LogSafe(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // 0x7F is left out because DEL is a control character; it ends in the hex branch as \x7F.
        if ((b >= 0x20 && b < 0x7F) || b == '\t') {
            out += char(b);
            ++i;
        } else if (b == '\n') {
            out += "\\n";
            ++i;
        } else if (b == '\r') {
            out += "\\r";
            ++i;
        } else if (size_t n = b >= 0x80 ? Utf8Length(text, i) : 0) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
            ++i;
        }
    }
    return out;
}

std::string ToText(bool v) { return v ? "True" : "False"; }
std::string ToText(double v) { return Shortest(v); }
std::string ToText(float v) { return Shortest(v); }

// Makes one pass over fmt and never scans inserted text, so an argument that contains "{1}"
// appears as it is.
std::string FormatArgs(std::string_view fmt, const std::string* args, size_t count) {
    std::string out;
    out.reserve(fmt.size() + 16);
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        // Tested before placeholders, so "{{0}}" gives the literal text {0}.
        if (c == '{' && i + 1 < fmt.size() && fmt[i + 1] == '{') { out += '{'; ++i; continue; }
        if (c == '}' && i + 1 < fmt.size() && fmt[i + 1] == '}') { out += '}'; ++i; continue; }
        if (c == '{') {
            size_t j = i + 1;
            size_t index = 0;
            bool digits = false;
            while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9') {
                index = index * 10 + size_t(fmt[j] - '0');
                digits = true;
                ++j;
            }
            // If any condition fails, j is dropped and only the brace is copied; the rest follows
            // character by character. With two arguments "{5}" and "{x}" therefore stay as
            // written.
            if (digits && j < fmt.size() && fmt[j] == '}' && index < count) {
                out += args[index];
                // Stops on the closing brace; the loop's own increment steps past it.
                i = j;
                continue;
            }
        }
        out += c;
    }
    return out;
}

namespace {
void Deliver(LogType type, const std::string& text) {
    // The copied pointer keeps the handler alive if another thread replaces it during the call.
    // The lock is already released, so a handler may itself log. With no handler set, the message
    // is dropped.
    std::shared_ptr<LogHandler> h = Log::Handler();
    if (!h) return;
    if (type == LogType::Exception) h->Exception(text);
    else h->Message(type, text);
}
}  // namespace

void Log::Write(LogType type, std::string text) { Deliver(type, LogSafe(text)); }

void Log::WriteLines(LogType type, std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t start = 0;;) {
        // Splits before escaping, since LogSafe would turn the breaks into visible "\n" text. A
        // final break leaves an empty last piece, so it is kept.
        const size_t end = text.find('\n', start);
        out += LogSafe(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        out += '\n';
        start = end + 1;
    }
    Deliver(type, out);
}

void Log::Exception(const std::exception& e) {
    Write(LogType::Exception, std::string(e.what()));
}

void Log::Exception(std::exception_ptr e) {
    try {
        // Rethrowing gives access to the exception's type and text. A null pointer throws nothing,
        // so nothing is logged.
        if (e) std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        Exception(ex);
    } catch (...) {
        Write(LogType::Exception, "unknown exception");
    }
}

void Log::Exception(std::string_view text) { Write(LogType::Exception, std::string(text)); }

std::shared_ptr<LogHandler> Log::Handler() {
    std::lock_guard lock(g_handlerMutex);
    return HandlerSlot();
}

// The replaced handler is not returned; a caller that wants to pass messages on to it must fetch
// it with Handler first.
void Log::SetHandler(std::shared_ptr<LogHandler> handler) {
    std::lock_guard lock(g_handlerMutex);
    HandlerSlot() = std::move(handler);
}

}  // namespace vistel
