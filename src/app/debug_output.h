#pragma once
// The on-screen log: every log message is passed on to the handler it replaced and is
// also put in front of a class-wide buffer, one coloured line per message, newest
// first (errors red, warnings yellow, the rest black). Each frame a changed buffer is
// shown in the component's text. Log messages may come from any thread; the buffer is
// guarded by a lock, the text is set on the main thread.
//
// The buffer keeps the newest kMaxLines lines: the log of a long session would
// otherwise grow without end.

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/log/log.h"

namespace vistel {

class Text;

// Passes every message on and mirrors it into DebugOutput's buffer.
class UILogHandler final : public LogHandler {
public:
    explicit UILogHandler(std::shared_ptr<LogHandler> previous) : m_previous(std::move(previous)) {}
    void Message(LogType type, const std::string& text) override;
    void Exception(const std::string& text) override;
    const std::shared_ptr<LogHandler>& previous() const { return m_previous; }
    // A detached handler only passes messages on (its component is gone but a later
    // handler still holds it in its chain).
    void Detach() { m_detached = true; }

private:
    std::shared_ptr<LogHandler> m_previous;
    std::atomic<bool> m_detached{false};
};

class DebugOutput : public Component {
    VISTEL_COMPONENT(DebugOutput)
public:
    static constexpr size_t kMaxLines = 200;

    Ref<Text> debugText;

    void Fields(FieldVisitor& v) override;

    // The buffer as one text, newest line first.
    static std::string Buffer();
    static bool BufferRefreshed();
    // One buffer line for a message: colour tag, the kind's first three letters, ": ",
    // the message, "</color>" and a line break.
    static std::string Line(LogType type, const std::string& text);
    static void Append(LogType type, const std::string& text);
    static void ResetStatics();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    static std::mutex s_mutex;
    static std::deque<std::string> s_lines;
    static bool s_bufferRefreshed;
    std::shared_ptr<UILogHandler> m_handler;
};

}  // namespace vistel
