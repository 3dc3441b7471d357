#pragma once
// Answers the screens a person would answer (--answer), through pointer taps and typed
// text on their real controls, never by calling their handlers: the credentials prompt,
// the first-run language choice, the welcome screen's consent and the loader's continue
// button. Polled once per frame between frames.

#include <optional>
#include <string>
#include <vector>

namespace vistel::cli {

class AnswerDriver {
public:
    // Pairs from --answer; "pass-file" is read at once (its first line is the password).
    // Returns an error text for a password file that cannot be read.
    std::string Configure(const std::vector<std::pair<std::string, std::string>>& answers);
    void Poll();
    // A screen that waits for a person and that these answers will not answer, in words
    // ("the credentials prompt waits for an answer (--answer user=U,pass-file=F)"); empty
    // while nothing waits or an answer is on its way. The prompt counts as unanswerable
    // once it comes back for the same error after it was answered: the same answer cannot
    // change what the server says.
    [[nodiscard]] std::string Unanswered() const;

private:
    enum class Step { Idle, Typing };
    bool Busy() const;
    bool AnswerPrompt();
    // The prompt is shown, and these answers would answer it now.
    [[nodiscard]] bool PromptShown() const;
    [[nodiscard]] bool WouldAnswerPrompt() const;
    bool AnswerLanguage();
    bool AnswerWelcome();
    bool AnswerContinue();

    std::string m_user, m_pass, m_lang, m_consent;
    bool m_continue = false;
    bool m_havePass = false;
    int m_promptAnswered = -1;  // the prompt's showing count last answered
    // The error that stood in the way when the prompt was last answered.
    std::optional<std::string> m_answeredError;
    bool m_languageAnswered = false, m_welcomeAnswered = false;
    std::vector<std::string> m_pending;  // actions queued for the coming frames
    int m_wait = 0;
};

}  // namespace vistel::cli
