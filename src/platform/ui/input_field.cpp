/*
 * Keeps the text of an input field and edits it by whole UTF-8 characters. While focused, Update
 * builds the next text from the frame's input and hands it to SetText, which limits it, refreshes
 * the display through Show and notifies. Return, deselection and disabling all end in
 * DeactivateInputField, which acts only while the field is focused.
 */
#include "platform/ui/input_field.h"

#include "platform/core/fields.h"
#include "platform/input/input.h"
#include "platform/ui/event_system.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"

namespace vistel {

namespace {
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (char c : s) n += !IsContinuation(c);
    return n;
}
}  // namespace

void InputField::Fields(FieldVisitor& v) {
    Selectable::Fields(v);
    v("text", m_text);
    v("contentType", contentType);
    v("characterLimit", characterLimit);
    v("textComponent", textComponent);
    v("placeholder", placeholder);
    v("onEndEdit", onEndEditCalls);
}

// Cuts just before the lead byte of the first character over the limit, so no character is split.
// With a limit of 2, "aéb" (4 bytes) is cut at byte 3 and gives "aé".
std::string InputField::Limit(std::string s) const {
    if (characterLimit <= 0) return s;
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (IsContinuation(s[i])) continue;
        if (n++ == size_t(characterLimit)) {
            s.resize(i);
            break;
        }
    }
    return s;
}

std::string InputField::DisplayText() const {
    if (contentType == ContentType::Password) return std::string(CodePoints(m_text), '*');
    return m_text;
}

void InputField::Show() {
    if (Text* t = textComponent.get()) t->text = DisplayText();
    if (Graphic* p = placeholder.get()) p->SetEnabled(m_text.empty());
}

void InputField::SetTextWithoutNotify(std::string text) {
    m_text = Limit(std::move(text));
    Show();
}

void InputField::SetText(std::string text) {
    std::string limited = Limit(std::move(text));
    // Compares after limiting, so typing into a full field changes nothing and notifies nobody.
    if (limited == m_text) return;
    SetTextWithoutNotify(std::move(limited));
    onValueChanged.Invoke(m_text);
}

void InputField::ActivateInputField() {
    if (!IsInteractable()) return;
    m_focused = true;
}

void InputField::DeactivateInputField() {
    if (!m_focused) return;
    // Cleared before any handler runs, so a handler that deactivates the field again returns at
    // once and the edit ends only once.
    m_focused = false;
    // The copy gives both kinds of handler the same text even if one changes m_text; `self`
    // detects that a stored call destroyed this component.
    const std::string text = m_text;
    Ref<Component> self(this);
    StoredCall::InvokeAll(onEndEditCalls, MessageArg(text));
    if (self) onEndEdit.Invoke(text);
}

void InputField::OnSelect() {
    Selectable::OnSelect();
    ActivateInputField();
}

void InputField::OnDeselect() {
    Selectable::OnDeselect();
    DeactivateInputField();
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    Show();
}

void InputField::OnDisable() {
    DeactivateInputField();
    Selectable::OnDisable();
}

void InputField::Update() {
    Selectable::Update();
    if (!m_focused) return;
    std::string next = m_text;
    if (Input::GetKeyDown(KeyCode::Backspace) && !next.empty()) {
        // Steps back over continuation bytes to the lead byte, so "é" loses both its bytes.
        size_t i = next.size() - 1;
        while (i > 0 && IsContinuation(next[i])) --i;
        next.resize(i);
    }
    for (char c : Input::inputString())
        if (c != '\n' && c != '\r') next += c;
    SetText(std::move(next));
    if (Input::GetKeyDown(KeyCode::Return)) {
        if (EventSystem::currentSelectedGameObject() == gameObject()) EventSystem::SetSelectedGameObject(nullptr);
        // Ends an edit begun without selection; does nothing if deselecting has already ended it.
        DeactivateInputField();
    }
}

bool InputField::OnMessage(std::string_view name, const MessageArg& arg) {
    if (name == "SetText") SetText(ArgText(arg));
    else if (name == "ActivateInputField") ActivateInputField();
    else if (name == "DeactivateInputField") DeactivateInputField();
    else return Selectable::OnMessage(name, arg);
    return true;
}

}  // namespace vistel
