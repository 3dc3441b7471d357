#pragma once
// What the machine says about itself: the operating system description, the device
// model and the mobile network operator. Callable from any thread.
//
// On the desktop host the description is the kernel's name and release from uname
// ("Linux 6.1.0-13-amd64"), the model is the DMI product name when it is readable and
// not blank, else the host name, and there is no telephony, so the operator name is
// an empty text (a success, not a failure).

#include <string>

#include "platform/core/result.h"

namespace vistel {

struct DeviceInfo {
    static std::string OperatingSystem();
    static std::string DeviceModel();
    // The operator's name; a failure only when a telephony service exists and cannot be read.
    static Result<std::string> NetworkOperatorName();

    // Where the DMI product name is read from (tests point it at a file of their own).
    static void SetDmiProductNamePath(std::string path);
    static void ResetStatics();
};

}  // namespace vistel
