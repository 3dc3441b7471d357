#include "app/vistel_modal.h"

#include <exception>

#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/log/log.h"
#include "platform/ui/text.h"
#include "ui/canvas_group_fade.h"

namespace vistel {

Ref<VistelModal> VistelModal::s_instance;
std::deque<VistelModalBuffer> VistelModal::ModalBuffers;
bool VistelModal::busy = false;
VistelModalBuffer VistelModal::CurrentBuffer;
int64_t VistelModal::answeredFrame = -1;

void VistelModal::ResetStatics() {
    s_instance.reset();
    ModalBuffers.clear();
    busy = false;
    CurrentBuffer = {};
    answeredFrame = -1;
}

void VistelModal::Fields(FieldVisitor& v) {
    v("fade", fade);
    v("text", text);
}

void VistelModal::ShowModal(std::string txt, OnModalDelegate yesDelegate) {
    ShowModal(std::move(txt), std::move(yesDelegate), nullptr);
}

void VistelModal::ShowModal(std::string txt, OnModalDelegate yesDelegate, OnModalDelegate noDelegate) {
    ModalBuffers.push_back({std::move(txt), std::move(yesDelegate), std::move(noDelegate)});
}

void VistelModal::ClearModals() { ModalBuffers.clear(); }

void VistelModal::Awake() { s_instance = this; }

void VistelModal::Update() {
    // A tap answers in the input phase, before this frame's Update.
    if (ModalBuffers.empty() || busy || Time::frameCount() == answeredFrame) return;
    CurrentBuffer = std::move(ModalBuffers.front());
    ModalBuffers.pop_front();
    if (text) text->text = CurrentBuffer.txt;
    if (fade) fade->FadeIn();
    busy = true;
    m_showing = true;
}

void VistelModal::OnDestroy() {
    // Nothing can answer the question any more (the main scene is torn down around it):
    // without this the next dialog would find the queue busy for good.
    if (m_showing && busy) {
        Log::Info("VistelModal: the question on screen is dropped with its dialog");
        busy = false;
        CurrentBuffer = {};
    }
    m_showing = false;
}

void VistelModal::OnYes() { Answer(true); }
void VistelModal::OnNo() { Answer(false); }

void VistelModal::Answer(bool yes) {
    if (!busy) return;
    if (fade) fade->FadeOut();
    busy = false;
    m_showing = false;
    answeredFrame = Time::frameCount();
    // The callback may queue the next question; it runs on a copy of the request.
    OnModalDelegate callback = yes ? CurrentBuffer.yesDelegate : CurrentBuffer.noDelegate;
    if (!callback) return;
    try {
        callback();
    } catch (const std::exception& e) {
        Log::Exception(e);
    } catch (...) {
        Log::Exception(std::current_exception());
    }
}

bool VistelModal::OnMessage(std::string_view name, const MessageArg&) {
    if (name == "OnYes") OnYes();
    else if (name == "OnNo") OnNo();
    else return false;
    return true;
}

}  // namespace vistel
