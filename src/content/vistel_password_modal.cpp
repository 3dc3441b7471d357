/*
 * Shows the credentials prompt and keeps what the user typed for the code that makes requests.
 * Show marks the prompt busy and fades it in, OnContinue stores both texts and hides it, and the
 * static getters then hand them out. The mutex guards only the two texts; the instance, the
 * counter and the busy flag are used without it.
 */
#include "content/vistel_password_modal.h"

#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/net/http_client.h"
#include "platform/store/prefs.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "ui/canvas_group_fade.h"

namespace vistel {

Ref<VistelPasswordModal> VistelPasswordModal::s_instance;
std::mutex VistelPasswordModal::s_mutex;
std::string VistelPasswordModal::s_user;
std::string VistelPasswordModal::s_pass;
int32_t VistelPasswordModal::cnt = 0;
bool VistelPasswordModal::isBusy = false;

std::string VistelPasswordModal::user() {
    std::lock_guard lock(s_mutex);
    return s_user;
}

std::string VistelPasswordModal::pass() {
    std::lock_guard lock(s_mutex);
    return s_pass;
}

void VistelPasswordModal::SetUser(std::string value) {
    std::lock_guard lock(s_mutex);
    s_user = std::move(value);
}

void VistelPasswordModal::SetPass(std::string value) {
    std::lock_guard lock(s_mutex);
    s_pass = std::move(value);
}

std::pair<std::string, std::string> VistelPasswordModal::UserAndPass() {
    std::lock_guard lock(s_mutex);
    return {s_user, s_pass};
}

bool VistelPasswordModal::HasCredentials() {
    std::lock_guard lock(s_mutex);
    return !s_user.empty() && !s_pass.empty();
}

std::optional<HttpCredentials> VistelPasswordModal::Credentials() {
    auto [u, p] = UserAndPass();
    // A missing half counts as no credentials at all: a name restored by Start with no password
    // yet gives nullopt.
    if (u.empty() || p.empty()) return std::nullopt;
    return HttpCredentials{std::move(u), std::move(p)};
}

std::string VistelPasswordModal::UserInfoString() {
    auto [u, p] = UserAndPass();
    if (u.empty() || p.empty()) return "";
    return BasicAuthorization(u, p);
}

void VistelPasswordModal::Fields(FieldVisitor& v) {
    v("fade", fade);
    v("headline", headline);
    v("defaultColor", defaultColor);
    v("errorColor", errorColor);
    v("defaultHeadline", defaultHeadline);
    v("defaultErrorHeadline", defaultErrorHeadline);
    v("prefKey", prefKey);
    v("nameInput", nameInput);
    v("passInput", passInput);
}

bool VistelPasswordModal::OnMessage(std::string_view name, const MessageArg&) {
    if (name == "OnContinue") OnContinue();
    else if (name == "Hide") Hide();
    else return false;
    return true;
}

void VistelPasswordModal::Awake() {
    if (s_instance && s_instance.get() != this) {
        // A later scene brought a second prompt (with a second loader, which destroys
        // itself): the first one stays the prompt the loader shows.
        m_isSecondInstance = true;
        Destroy(gameObject());
        return;
    }
    s_instance = this;
}

void VistelPasswordModal::Start() {
    // Without this return a second prompt would replace the name in use with the stored one.
    if (m_isSecondInstance) return;
    // Only the name survives a restart, so credentials are incomplete until the user has
    // typed a password since the application started.
    if (Prefs::HasKey(prefKey)) SetUser(Prefs::GetString(prefKey));
}

void VistelPasswordModal::Show(int64_t code) {
    // Set here and not in DoShow, so calling DoShow directly leaves the busy flag as it was.
    isBusy = true;
    DoShow(std::to_string(code));
}

void VistelPasswordModal::Show(const std::string& msg) {
    isBusy = true;
    DoShow(msg);
}

void VistelPasswordModal::DoShow(const std::string& msg) {
    const auto& config = VistelAssetLoader::Config();
    // A config with an empty version counts as absent, and the built-in headlines are used.
    bool haveConfig = config && !config->version.empty();
    // A prompt shown before means the earlier input did not settle the matter, so the error
    // headline appears. With the default texts, a second Show(401) has the fallback "Bitte erneut
    // versuchen. (401)"; the first Show ignores its code.
    if (cnt != 0) {
        std::string fallback = defaultErrorHeadline + " (" + msg + ")";
        if (headline) {
            headline->text = haveConfig ? config->GetString("app.usernameerror", fallback) : fallback;
            headline->color = errorColor;
        }
    } else if (headline) {
        headline->text = haveConfig ? config->GetString("app.usernameheadline", defaultHeadline) : defaultHeadline;
        headline->color = defaultColor;
    }
    if (nameInput) nameInput->SetText(user());
    // The name is filled in again, but the password must be typed anew each time.
    if (passInput) passInput->SetText("");
    if (fade) fade->FadeIn();
    // Counted last, since the headline choice above needs the number of earlier showings. Hide
    // does not reset it.
    ++cnt;
}

void VistelPasswordModal::Hide() {
    if (fade) fade->FadeOut();
    isBusy = false;
}

void VistelPasswordModal::OnContinue() {
    std::string name = nameInput ? nameInput->text() : std::string();
    std::string password = passInput ? passInput->text() : std::string();
    {
        // One lock for both writes; SetUser followed by SetPass would let a reader in between pair
        // the new name with the old password.
        std::lock_guard lock(s_mutex);
        s_user = name;
        s_pass = password;
    }
    // An empty name leaves the remembered one in the preferences untouched.
    if (!name.empty()) Prefs::SetString(prefKey, name);
    // Hiding comes last because it clears isBusy: the new credentials are in place by then.
    Hide();
}

// Forgets the credentials and the prompt, and lets the next showing start with the plain headline
// again. The name in the preferences stays, so a later Start can restore it.
void VistelPasswordModal::ResetStatics() {
    {
        std::lock_guard lock(s_mutex);
        s_user.clear();
        s_pass.clear();
    }
    s_instance.reset();
    cnt = 0;
    isBusy = false;
}

}  // namespace vistel
