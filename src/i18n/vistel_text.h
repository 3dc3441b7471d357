#pragma once
// A localized label: fills the Text on its object from the configuration's strings
// once the configuration is ready, refills it on every language change (also while
// disabled), can widen the letter spacing, and switches the label's parent off when
// the text comes out empty. Callers that assign `key` at run time call Apply().
// Main thread only.

#include <string>
#include <string_view>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/ref.h"

namespace vistel {

class Text;

class VistelText : public Component {
    VISTEL_COMPONENT(VistelText)
public:
    ~VistelText() override;

    Ref<Text> text;
    std::string defaultText;
    std::string key;
    bool applySpacing = false;
    int32_t spacing = 15;
    bool hideIfEmpty = true;

    void Fields(FieldVisitor& v) override;

    void Setup();
    void Apply();
    Routine ApplyAfterConfig();
    void Refresh();
    void OnLanguageChanged() { Refresh(); }

    // Widens the letter spacing with rich-text markup: a blank of `size` between every
    // two characters (UTF-8 sequences, so that no character is split). Size 0 or less,
    // or a text of at most one character, comes back unchanged.
    static std::string ApplyHTMLSpacing(std::string_view source, int size);

protected:
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
    // Apply, Refresh (stored calls).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

    // The label this component drives, on its own object.
    virtual Text* TakeLabel() const;

private:
    void Unsubscribe();

    Event<>::Id m_languageSubscription = 0;
};

}  // namespace vistel
