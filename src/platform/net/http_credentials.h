#pragma once
// A user name and password for HTTP Basic authentication.

#include <string>

namespace vistel {

struct HttpCredentials {
    std::string user;
    std::string password;
};

}  // namespace vistel
