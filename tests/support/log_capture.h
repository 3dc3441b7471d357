#pragma once
// Test helper: a log handler in front of the chain that records every message.

#include <mutex>
#include <string>
#include <vector>

#include "platform/log/log.h"

namespace vistel::test {

class LogCapture : public LogHandler {
public:
    struct Line {
        LogType type;
        std::string text;
    };
    // Puts itself in front of the current handler; `echo` passes messages on.
    explicit LogCapture(bool echo = false);
    ~LogCapture() override;

    static std::shared_ptr<LogCapture> Install(bool echo = false);
    void Uninstall();

    void Message(LogType type, const std::string& text) override;

    std::vector<Line> Lines() const;
    std::vector<std::string> Texts() const;
    std::vector<std::string> Texts(LogType type) const;
    bool Has(std::string_view text) const;                 // exact line
    bool Has(LogType type, std::string_view text) const;   // exact line of that level
    bool HasSubstring(std::string_view part) const;
    int Count(std::string_view text) const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<Line> m_lines;
    std::shared_ptr<LogHandler> m_next;
    bool m_echo;
    bool m_installed = false;
};

}  // namespace vistel::test
