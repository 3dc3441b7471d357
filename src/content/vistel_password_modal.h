#pragma once
// The credentials the user gave for the content server. The password lives in memory only:
// it is never stored, logged or shown. Written on the main thread; read by download threads,
// so both texts are replaced and read whole under one lock.

#include <mutex>
#include <string>
#include <utility>

namespace vistel {

class VistelPasswordModal {
public:
    static std::string user();
    static std::string pass();
    static void SetUser(std::string value);
    static void SetPass(std::string value);
    // Both at once, so that a reader never pairs a new user name with an old password.
    static std::pair<std::string, std::string> UserAndPass();

    // `user` and `pass` are both non-empty.
    static bool HasCredentials();
    // "" without full credentials, else "Basic " + Base64 of the ISO-8859-1 bytes of user:pass.
    static std::string UserInfoString();

    static void ResetStatics();

private:
    static std::mutex s_mutex;
    static std::string s_user;
    static std::string s_pass;
};

}  // namespace vistel
