/*
 * Mirrors log messages into a bounded buffer and shows it on screen. Awake puts a handler in front
 * of the current one, the handler forwards each message and then appends it, and Update copies the
 * buffer into the text when the changed flag is set. The lines and the flag share one mutex
 * because appends can come from other threads.
 */
#include "app/debug_output.h"

#include "platform/core/fields.h"
#include "platform/ui/text.h"

namespace vistel {

std::mutex DebugOutput::s_mutex;
std::deque<std::string> DebugOutput::s_lines;
bool DebugOutput::s_bufferRefreshed = false;

void UILogHandler::Message(LogType type, const std::string& text) {
    if (m_previous) m_previous->Message(type, text);
    if (!m_detached) DebugOutput::Append(type, text);
}

void UILogHandler::Exception(const std::string& text) {
    // Goes to the previous handler only; exception text reported this way is not added to the
    // buffer here.
    if (m_previous) m_previous->Exception(text);
}

void DebugOutput::Fields(FieldVisitor& v) { v("debugText", debugText); }

std::string DebugOutput::Line(LogType type, const std::string& text) {
    const char* color = "<color=#000000FF>";
    const char* kind = "Log";
    switch (type) {
        case LogType::Error: color = "<color=#FF0000FF>", kind = "Err"; break;
        case LogType::Assert: color = "<color=#FF0000FF>", kind = "Ass"; break;
        case LogType::Exception: color = "<color=#FF0000FF>", kind = "Exc"; break;
        case LogType::Warning: color = "<color=#FFFF00FF>", kind = "War"; break;
        case LogType::Log: break;
    }
    return std::string(color) + kind + ": " + text + "</color>\n";
}

void DebugOutput::Append(LogType type, const std::string& text) {
    // Formatted before the lock is taken, so other logging threads wait only for the insertion.
    std::string line = Line(type, text);
    std::lock_guard lock(s_mutex);
    s_lines.push_front(std::move(line));
    // Each call adds one line, so dropping one is enough to hold the limit: the 201st line pushes
    // out the oldest.
    if (s_lines.size() > kMaxLines) s_lines.pop_back();
    s_bufferRefreshed = true;
}

std::string DebugOutput::Buffer() {
    std::lock_guard lock(s_mutex);
    std::string out;
    for (const auto& l : s_lines) out += l;
    return out;
}

bool DebugOutput::BufferRefreshed() {
    std::lock_guard lock(s_mutex);
    return s_bufferRefreshed;
}

void DebugOutput::ResetStatics() {
    std::lock_guard lock(s_mutex);
    s_lines.clear();
    s_bufferRefreshed = false;
}

void DebugOutput::Awake() {
    // The new handler keeps the one it replaces, so messages still reach it and OnDestroy can put
    // it back.
    m_handler = std::make_shared<UILogHandler>(Log::Handler());
    Log::SetHandler(m_handler);
}

void DebugOutput::Update() {
    if (!debugText) return;
    {
        std::lock_guard lock(s_mutex);
        if (!s_bufferRefreshed) return;
        // Cleared before the text is built. A line appended between this block and Buffer sets the
        // flag again, which costs one repeated refresh but never loses a line. The lock must be
        // released first, because Buffer takes the same mutex.
        s_bufferRefreshed = false;
    }
    debugText->text = Buffer();
}

void DebugOutput::OnDestroy() {
    if (!m_handler) return;
    // Out of the chain when it is still in front; otherwise a later handler holds it,
    // and it only passes messages on from now on.
    if (Log::Handler() == m_handler) Log::SetHandler(m_handler->previous());
    else m_handler->Detach();
    m_handler.reset();
}

}  // namespace vistel
