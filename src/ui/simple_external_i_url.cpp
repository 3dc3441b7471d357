/*
 * Opens externalUrl in the system's browser when OnOpen is called, directly or by message.
 */
#include "ui/simple_external_i_url.h"

#include "platform/core/fields.h"
#include "platform/device/application.h"
#include "platform/log/log.h"

namespace vistel {

void SimpleExternalIUrl::Fields(FieldVisitor& v) { v("externalUrl", externalUrl); }

void SimpleExternalIUrl::OnOpen() {
    Log::Info("SimpleExternalIUrl.OnOpen externalUrl:{0}", externalUrl);
    Application::OpenURL(externalUrl);
}

bool SimpleExternalIUrl::OnMessage(std::string_view name, const MessageArg&) {
    // Other names return false and open nothing; the message's argument is not used.
    if (name != "OnOpen") return false;
    OnOpen();
    return true;
}

}  // namespace vistel
