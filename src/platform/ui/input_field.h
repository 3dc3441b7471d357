#pragma once
// A one-line text input. Main thread only.
//
// A pointer going down on it selects it (event_system.h) and so focuses it; while
// focused, text typed this frame (Input::inputString) is appended, Backspace removes
// the last character, Return or leaving the selection ends the edit. Ending an edit
// unfocuses it and tells the stored calls (with the text as their dynamic argument)
// and then the onEndEdit handlers. Every change of the text through typing or SetText
// tells onValueChanged.
// The shown text goes to `textComponent`: the text itself, or one '*' per character
// for the Password content type; `placeholder` is shown only while the text is empty.
// characterLimit > 0 caps the length in characters (UTF-8 code points). A password is
// never written to the log.

#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/ui/selectable.h"
#include "platform/ui/stored_call.h"

namespace vistel {

class Text;
class Graphic;

class InputField : public Selectable {
    VISTEL_COMPONENT(InputField)
public:
    enum class ContentType { Standard, Password };

    ContentType contentType = ContentType::Standard;
    int characterLimit = 0;
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;
    std::vector<StoredCall> onEndEditCalls;  // declared field "onEndEdit"

    void Fields(FieldVisitor& v) override;

    const std::string& text() const { return m_text; }
    void SetText(std::string text);
    void SetTextWithoutNotify(std::string text);
    bool isFocused() const { return m_focused; }
    void ActivateInputField();
    void DeactivateInputField();
    // What the text component shows.
    std::string DisplayText() const;

    void OnSelect() override;
    void OnDeselect() override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    // SetText (text), ActivateInputField, DeactivateInputField.
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

private:
    void Show();
    std::string Limit(std::string s) const;
    std::string m_text;
    bool m_focused = false;
};

}  // namespace vistel
