#pragma once
// The system's log: levels, composite "{0}" formatting and a chain of handlers.
//
// Every message goes to the current handler. A handler that wants to see messages
// puts itself in front (SetHandler) and passes them on to the one it replaced.
// Log calls are safe from any thread; handlers must be too.
//
// A message is one line: log texts carry names, addresses and error texts from outside,
// and a line break or a terminal escape in one of them must not split or dress up a
// line. Control characters and bytes that are not UTF-8 reach the handlers written as
// "\n", "\r" or "\xNN" (LogSafe). A text that is meant as several lines (a document
// shown indented) goes through WriteLines.

#include <concepts>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace vistel {

enum class LogType { Error, Assert, Warning, Log, Exception };

class LogHandler {
public:
    virtual ~LogHandler() = default;
    // A formatted message of any level; called on the logging thread.
    virtual void Message(LogType type, const std::string& text) = 0;
    // An exception, kept apart from messages so that a handler may treat it differently.
    virtual void Exception(const std::string& text) { Message(LogType::Exception, text); }
};

// Writes "Log: text", "War: text", "Err: text", "Exc: text" lines to standard error.
class StderrLogHandler final : public LogHandler {
public:
    void Message(LogType type, const std::string& text) override;
};

// A message as StderrLogHandler writes it: every line of it with its level's prefix, and a
// final newline.
std::string LogLines(LogType type, const std::string& text);

// `text` as it may stand in one log line: tabs and well-formed UTF-8 (other than the C1
// controls) as they are; line breaks as "\n" and "\r"; every other control character and
// every byte that is not part of a well-formed UTF-8 character as "\xNN".
std::string LogSafe(std::string_view text);

// Text forms used by composite formatting: "True"/"False" for bools, shortest
// round-trip decimals for floats, and ToString() for types that have it.
std::string ToText(bool v);
std::string ToText(double v);
std::string ToText(float v);
inline std::string ToText(const std::string& s) { return s; }
inline std::string ToText(std::string_view s) { return std::string(s); }
inline std::string ToText(const char* s) { return s ? std::string(s) : std::string(); }
inline std::string ToText(char c) { return std::string(1, c); }
template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
std::string ToText(T v) { return std::to_string(v); }
template <class T>
    requires requires(const T& t) { { t.ToString() } -> std::convertible_to<std::string>; }
std::string ToText(const T& v) { return v.ToString(); }
template <class T>
    requires std::is_enum_v<T>
std::string ToText(T v) { return std::to_string(static_cast<std::underlying_type_t<T>>(v)); }

// Composite formatting: "{0}", "{1}", ... are replaced by the arguments' text
// forms; "{{" and "}}" stand for single braces; a placeholder without an
// argument stays as written.
std::string FormatArgs(std::string_view fmt, const std::string* args, size_t count);
template <class... A>
std::string Format(std::string_view fmt, const A&... args) {
    if constexpr (sizeof...(A) == 0) {
        return FormatArgs(fmt, nullptr, 0);
    } else {
        const std::string texts[] = {ToText(args)...};
        return FormatArgs(fmt, texts, sizeof...(A));
    }
}

struct Log {
    // With arguments the text is a composite format; without, it is taken as it is.
    template <class... A>
    static void Info(std::string_view fmt, const A&... a) { Emit(LogType::Log, fmt, a...); }
    template <class... A>
    static void Warning(std::string_view fmt, const A&... a) { Emit(LogType::Warning, fmt, a...); }
    template <class... A>
    static void Error(std::string_view fmt, const A&... a) { Emit(LogType::Error, fmt, a...); }
    // Logs an assertion failure when the condition is false.
    template <class... A>
    static void Assert(bool condition, std::string_view fmt, const A&... a) {
        if (!condition) Emit(LogType::Assert, fmt, a...);
    }
    static void Exception(const std::exception& e);
    static void Exception(std::exception_ptr e);
    static void Exception(std::string_view text);

    // One message, made safe as one line (LogSafe).
    static void Write(LogType type, std::string text);
    // A message of several lines, each made safe on its own (the line breaks are kept).
    static void WriteLines(LogType type, std::string_view text);

    // The handler that receives every message (initially a StderrLogHandler).
    static std::shared_ptr<LogHandler> Handler();
    static void SetHandler(std::shared_ptr<LogHandler> handler);

private:
    template <class... A>
    static void Emit(LogType type, std::string_view fmt, const A&... a) {
        if constexpr (sizeof...(A) == 0) Write(type, std::string(fmt));
        else Write(type, Format(fmt, a...));
    }
};

}  // namespace vistel
