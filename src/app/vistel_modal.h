#pragma once
// One yes/no question at a time over the interface. Requests are queued class-wide, so
// any component asks without a reference to the dialog; the dialog takes the next
// request when it is idle, shows its text and calls the chosen answer's callback.
// The queue outlives the dialog: a request queued while no dialog exists waits for one.
// After an answer the dialog stays idle for the rest of that frame, so that the next
// question visibly replaces the answered one; a question whose dialog goes with its
// scene before it is answered is dropped unanswered. Main thread only.
//
// This header is shared by every subsystem: platform includes and forward
// declarations only.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class CanvasGroupFade;
class Text;

using OnModalDelegate = std::function<void()>;

// One request: the question and its two callbacks (either may be empty).
struct VistelModalBuffer {
    std::string txt;
    OnModalDelegate yesDelegate;
    OnModalDelegate noDelegate;
};

class VistelModal : public Component {
    VISTEL_COMPONENT(VistelModal)
public:
    // ---- class-wide state
    static Ref<VistelModal> s_instance;
    static std::deque<VistelModalBuffer> ModalBuffers;
    static bool busy;
    static VistelModalBuffer CurrentBuffer;
    // The frame of the last answer: no request is taken in it.
    static int64_t answeredFrame;

    static VistelModal* Instance() { return s_instance.get(); }
    static void ShowModal(std::string txt, OnModalDelegate yesDelegate);
    static void ShowModal(std::string txt, OnModalDelegate yesDelegate, OnModalDelegate noDelegate);
    // Empties the queue; a question on screen stays answerable.
    static void ClearModals();
    static bool Busy() { return busy; }

    // ---- scene values
    Ref<CanvasGroupFade> fade;
    Ref<Text> text;

    void Fields(FieldVisitor& v) override;

    // The dialog's two buttons.
    void OnYes();
    void OnNo();

    static void ResetStatics();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    // OnYes, OnNo (stored calls).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

private:
    void Answer(bool yes);

    // This dialog shows CurrentBuffer.
    bool m_showing = false;
};

}  // namespace vistel
