/*
 * Copies one string into up to three labels, either by a direct call or through the "SetText"
 * message; absent labels are skipped, and a message with another name returns false.
 */
#include "i18n/set_text_receiver.h"

#include "platform/core/fields.h"
#include "platform/ui/text.h"

namespace vistel {

void SetTextReceiver::Fields(FieldVisitor& v) {
    v("text", text);
    v("richLabel", richLabel);
    v("richUILabel", richUILabel);
}

void SetTextReceiver::SetText(const std::string& txt) {
    for (Text* label : {text.get(), richLabel.get(), richUILabel.get()})
        if (label) label->text = txt;
}

bool SetTextReceiver::OnMessage(std::string_view name, const MessageArg& arg) {
    if (name != "SetText") return false;
    SetText(ArgText(arg));
    return true;
}

}  // namespace vistel
