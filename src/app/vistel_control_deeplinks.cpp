// Deep links, pause and focus. The platform has no deep-link activation yet: links are
// logged and left alone.
#include "app/vistel_control.h"

#include "platform/log/log.h"

namespace vistel {

void VistelControl::SubscribeDeepLinks() {}

void VistelControl::UnsubscribeDeepLinks() {}

void VistelControl::OnDeepLinkActivated(const std::string& url) {
    Log::Warning("VistelControl.OnDeepLinkActivated {0}: deep links are not there yet", url);
}

}  // namespace vistel
