#include "content/vistel_password_modal.h"

#include "platform/net/http_client.h"

namespace vistel {

std::mutex VistelPasswordModal::s_mutex;
std::string VistelPasswordModal::s_user;
std::string VistelPasswordModal::s_pass;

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

std::string VistelPasswordModal::UserInfoString() {
    auto [u, p] = UserAndPass();
    if (u.empty() || p.empty()) return "";
    return BasicAuthorization(u, p);
}

void VistelPasswordModal::ResetStatics() {
    std::lock_guard lock(s_mutex);
    s_user.clear();
    s_pass.clear();
}

}  // namespace vistel
