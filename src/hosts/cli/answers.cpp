/*
 * Turns the configured answers into simulated input, at most one action per Poll. A screen's
 * Answer method fills m_pending when it finds its control showing, and later polls take one entry
 * from the front, each waiting until the input before it has been played. An entry is "type:" plus
 * text, "key:backspace", or else the path of an object to tap. Unanswered applies the same
 * conditions to report a screen that would wait for ever.
 */
#include "hosts/cli/answers.h"

#include "content/vistel_asset_loader.h"
#include "content/vistel_password_modal.h"
#include "platform/core/object.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/store/files.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/ui_pointer.h"
#include "ui/canvas_group_fade.h"

namespace vistel::cli {

namespace {
// A password file holds one line.
constexpr uint64_t kPasswordFileLimit = uint64_t(64) << 10;
}  // namespace

// A key given twice keeps its last value. Reading stops at the first password file that fails,
// with the pairs before it already stored.
std::string AnswerDriver::Configure(const std::vector<std::pair<std::string, std::string>>& answers) {
    for (auto& [k, v] : answers) {
        if (k == "user") m_user = v;
        else if (k == "lang") m_lang = v;
        else if (k == "consent") m_consent = v;
        else if (k == "continue") m_continue = true;
        else if (k == "pass-file") {
            auto text = Files::ReadAll(v, kPasswordFileLimit);
            if (!text) return "cannot read the password file: " + text.error();
            std::string p = *text;
            // Cuts at the first CR or LF, so "abc\r\n" gives "abc" without a stray carriage
            // return.
            if (auto nl = p.find_first_of("\r\n"); nl != std::string::npos) p.resize(nl);
            m_pass = p;
            m_havePass = true;
        }
    }
    return {};
}

bool AnswerDriver::Busy() const { return Input::SimulationPending(); }

void AnswerDriver::Poll() {
    if (Busy()) return;
    if (!m_pending.empty()) {
        // A copy, because after the erase a reference to the front would show the next entry.
        std::string action = m_pending.front();
        m_pending.erase(m_pending.begin());
        if (action.rfind("type:", 0) == 0) Input::TypeText(action.substr(5));
        else if (action == "key:backspace") Input::PressKey(KeyCode::Backspace);
        else if (auto tapped = UiPointer::Tap(action); !tapped) Log::Warning("vistel: cannot answer: {0}", tapped.error());
        return;
    }
    // The first method that queues something ends the chain, so one screen is handled at a time
    // and the prompt comes first. The queue is empty here, which lets the methods overwrite it.
    AnswerPrompt() || AnswerLanguage() || AnswerWelcome() || AnswerContinue();
}

bool AnswerDriver::PromptShown() const {
    auto* prompt = VistelPasswordModal::Instance();
    return prompt && VistelPasswordModal::IsBusy() && prompt->fade && prompt->fade->FullyShown();
}

// One showing gets at most one answer, and a new showing gets one only if the standing error
// differs from the recorded one. A user name or a password alone is enough to try.
bool AnswerDriver::WouldAnswerPrompt() const {
    if (!PromptShown() || m_promptAnswered == VistelPasswordModal::cnt || (m_user.empty() && !m_havePass)) return false;
    return m_answeredError != VistelAssetLoader::StandingError();
}

std::string AnswerDriver::Unanswered() const {
    if (Busy() || !m_pending.empty()) return {};
    auto* loader = VistelAssetLoader::Instance();
    // A showing that has been answered already is not reported, since its outcome is still open.
    if (PromptShown() && m_promptAnswered != VistelPasswordModal::cnt && !WouldAnswerPrompt())
        return m_answeredError ? "the credentials prompt asks again, and --answer has no other credentials"
                               : "the credentials prompt waits for an answer (--answer user=U,pass-file=F)";
    if (!loader) return {};
    if (m_lang.empty() && loader->langInitCanvasFade && loader->langInitCanvasFade->FullyShown())
        return "the first-run language choice waits for an answer (--answer lang=DE|EN|ES|PL)";
    if (m_consent.empty() && loader->welcomeCanvasFade && loader->welcomeCanvasFade->FullyShown())
        return "the welcome screen waits for an answer (--answer consent=yes|no)";
    return {};
}

bool AnswerDriver::AnswerPrompt() {
    auto* prompt = VistelPasswordModal::Instance();
    if (!WouldAnswerPrompt()) return false;
    Button* ok = Button::FindCalling("OnContinue");
    // Nothing is recorded before all the controls are found, so a missing one only means another
    // try at a later poll.
    if (!ok || !prompt->nameInput || !prompt->passInput) return false;
    m_promptAnswered = VistelPasswordModal::cnt;
    m_answeredError = VistelAssetLoader::StandingError();
    m_pending.clear();
    // The prompt fills the name field with the remembered name: replace it when it differs.
    if (prompt->nameInput->text() != m_user) {
        m_pending.push_back(prompt->nameInput->gameObject()->Path());
        // One backspace per element of the old text: replacing "anna" queues a tap, four key
        // presses and the new name, six entries in all.
        for (size_t i = 0; i < prompt->nameInput->text().size(); ++i) m_pending.push_back("key:backspace");
        m_pending.push_back("type:" + m_user);
    }
    m_pending.push_back(prompt->passInput->gameObject()->Path());
    m_pending.push_back("type:" + m_pass);
    // The button comes last, because both fields must be filled before it is tapped.
    m_pending.push_back(ok->gameObject()->Path());
    return true;
}

bool AnswerDriver::AnswerLanguage() {
    auto* loader = VistelAssetLoader::Instance();
    if (m_lang.empty() || m_languageAnswered || !loader || !loader->langInitCanvasFade ||
        !loader->langInitCanvasFade->FullyShown())
        return false;
    // The first-run language buttons, told apart by the language they choose.
    Object* target = FindWithComponent("VistelLanguageButtonInit", "language", m_lang);
    // The answered flag stays unset when no button matches, so the search is repeated.
    if (!target) return false;
    m_languageAnswered = true;
    m_pending = {target->Path()};
    return true;
}

bool AnswerDriver::AnswerWelcome() {
    auto* loader = VistelAssetLoader::Instance();
    if (m_consent.empty() || m_welcomeAnswered || !loader || !loader->welcomeCanvasFade ||
        !loader->welcomeCanvasFade->FullyShown())
        return false;
    Button* b = Button::FindCalling("WelcomeOK", m_consent == "yes");
    if (!b) return false;
    m_welcomeAnswered = true;
    m_pending = {b->gameObject()->Path()};
    return true;
}

// There is no answered flag here: while the button stays active, a poll with nothing else to do
// taps it again.
bool AnswerDriver::AnswerContinue() {
    auto* loader = VistelAssetLoader::Instance();
    if (!m_continue || !loader || !loader->loaderContinueButton) return false;
    Object* o = loader->loaderContinueButton->gameObject();
    if (!o->activeInHierarchy()) return false;
    m_pending = {o->Path()};
    return true;
}

}  // namespace vistel::cli
