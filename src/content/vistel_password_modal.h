#pragma once
// The credentials prompt, shown whenever the content server refuses the asset list or a
// file, and the credentials the user gave. The password lives in memory only: it is
// never stored, logged or shown; only the user name goes to the preference store.
//
// The credentials are written on the main thread and read by download threads, so both
// texts are replaced and read whole under one lock.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/net/http_credentials.h"

namespace vistel {

class CanvasGroupFade;
class InputField;
class Text;

class VistelPasswordModal : public Component {
    VISTEL_COMPONENT(VistelPasswordModal)
public:
    // ---- class-wide ----
    static std::string user();
    static std::string pass();
    static void SetUser(std::string value);
    static void SetPass(std::string value);
    // Both at once, so that a reader never pairs a new user name with an old password.
    static std::pair<std::string, std::string> UserAndPass();
    // `user` and `pass` are both non-empty.
    static bool HasCredentials();
    // The user's credentials for the content server's challenge, when both are given.
    static std::optional<HttpCredentials> Credentials();
    // "" without full credentials, else "Basic " + Base64 of the ISO-8859-1 bytes of user:pass.
    static std::string UserInfoString();
    static VistelPasswordModal* Instance() { return s_instance.get(); }
    static bool IsBusy() { return isBusy; }
    // How many times the prompt was shown.
    static int32_t cnt;
    static bool isBusy;

    // ---- per prompt (scene values) ----
    Ref<CanvasGroupFade> fade;
    Ref<Text> headline;
    Color defaultColor = Color::Black();
    Color errorColor = Color::Red();
    std::string defaultHeadline = "Gib dein Benutzername und Passwort ein.";
    std::string defaultErrorHeadline = "Bitte erneut versuchen.";
    std::string prefKey = "loginName";
    Ref<InputField> nameInput, passInput;

    void Fields(FieldVisitor& v) override;
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

    void Show(int64_t code);
    void Show(const std::string& msg);
    void DoShow(const std::string& msg);
    void Hide();
    void OnContinue();

    static void ResetStatics();

protected:
    // The first prompt becomes Instance; a second one destroys its own object, as a
    // second loader does.
    void Awake() override;
    void Start() override;

private:
    bool m_isSecondInstance = false;
    static Ref<VistelPasswordModal> s_instance;
    static std::mutex s_mutex;
    static std::string s_user;
    static std::string s_pass;
};

}  // namespace vistel
