#include "content/show_legal_button.h"

#include "platform/log/log.h"

namespace vistel {

void ShowLegalButton::ShowLegal() { Log::Warning("ShowLegalButton.ShowLegal: the legal screen is not available"); }

bool ShowLegalButton::OnMessage(std::string_view name, const MessageArg&) {
    if (name != "ShowLegal") return false;
    ShowLegal();
    return true;
}

}  // namespace vistel
