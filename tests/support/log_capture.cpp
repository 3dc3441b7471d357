/*
 * Records each log message under a mutex and hands it to the previously installed handler only
 * when echo is on. Install remembers the current handler and takes its place, and Uninstall puts
 * it back. The queries work on a copy of the record, so messages arriving meanwhile do not disturb
 * them.
 */
#include "support/log_capture.h"

namespace vistel::test {

LogCapture::LogCapture(bool echo) : m_echo(echo) {}
LogCapture::~LogCapture() = default;

std::shared_ptr<LogCapture> LogCapture::Install(bool echo) {
    auto c = std::make_shared<LogCapture>(echo);
    c->m_next = Log::Handler();
    c->m_installed = true;
    Log::SetHandler(c);
    return c;
}

void LogCapture::Uninstall() {
    // Only the first call restores the handler; a repeat must not displace one set since.
    if (m_installed) Log::SetHandler(m_next);
    m_installed = false;
}

void LogCapture::Message(LogType type, const std::string& text) {
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back({type, text});
    }
    // Forwarded after the lock is released: the mutex is not recursive, so a next handler that
    // logged again would deadlock.
    if (m_echo && m_next) m_next->Message(type, text);
}

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::vector<std::string> LogCapture::Texts() const {
    std::vector<std::string> out;
    for (auto& l : Lines()) out.push_back(l.text);
    return out;
}

std::vector<std::string> LogCapture::Texts(LogType type) const {
    std::vector<std::string> out;
    for (auto& l : Lines())
        if (l.type == type) out.push_back(l.text);
    return out;
}

bool LogCapture::Has(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::Has(LogType type, std::string_view text) const {
    for (auto& l : Lines())
        if (l.type == type && l.text == text) return true;
    return false;
}

bool LogCapture::HasSubstring(std::string_view part) const {
    for (auto& l : Lines())
        if (l.text.find(part) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(std::string_view text) const {
    int n = 0;
    for (auto& l : Lines()) n += l.text == text;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(m_mutex);
    m_lines.clear();
}

}  // namespace vistel::test
