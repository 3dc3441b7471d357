/*
 * Passes the "ShowLegal" message on to the application controller; without one the message still
 * counts as handled and only a warning is logged.
 */
#include "content/show_legal_button.h"

#include "app/vistel_control.h"
#include "platform/log/log.h"

namespace vistel {

void ShowLegalButton::ShowLegal() {
    if (VistelControl* control = VistelControl::Instance()) control->ShowLegal();
    else Log::Warning("ShowLegalButton.ShowLegal: no application controller to show the legal screen");
}

bool ShowLegalButton::OnMessage(std::string_view name, const MessageArg&) {
    if (name != "ShowLegal") return false;
    ShowLegal();
    return true;
}

}  // namespace vistel
