#include "platform/log/log.h"

#include <charconv>
#include <cstdio>
#include <mutex>

namespace vistel {

namespace {
std::mutex g_handlerMutex;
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
        if (c == '\n') line += prefix;
    }
    line += '\n';
    return line;
}

void StderrLogHandler::Message(LogType type, const std::string& text) {
    const std::string line = LogLines(type, text);
    std::lock_guard lock(g_stderrMutex);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

std::string ToText(bool v) { return v ? "True" : "False"; }
std::string ToText(double v) { return Shortest(v); }
std::string ToText(float v) { return Shortest(v); }

std::string FormatArgs(std::string_view fmt, const std::string* args, size_t count) {
    std::string out;
    out.reserve(fmt.size() + 16);
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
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
            if (digits && j < fmt.size() && fmt[j] == '}' && index < count) {
                out += args[index];
                i = j;
                continue;
            }
        }
        out += c;
    }
    return out;
}

void Log::Write(LogType type, std::string text) {
    std::shared_ptr<LogHandler> h = Handler();
    if (!h) return;
    if (type == LogType::Exception) h->Exception(text);
    else h->Message(type, text);
}

void Log::Exception(const std::exception& e) {
    Write(LogType::Exception, std::string(e.what()));
}

void Log::Exception(std::exception_ptr e) {
    try {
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

void Log::SetHandler(std::shared_ptr<LogHandler> handler) {
    std::lock_guard lock(g_handlerMutex);
    HandlerSlot() = std::move(handler);
}

}  // namespace vistel
