#pragma once
// The texts a scene authors for one label, one per language: the label shows the text of
// the current language (German for any other code) from its first frame on, before any
// configuration exists and when the configuration has no string for the label. Screens
// that run before the configuration is read (the loader, the credentials prompt) so speak
// the language the user chose last time.
//
// With a VistelText (or VistelTextPro) on the same object, that component keeps the label:
// the chosen text becomes its authored fallback, and once the configuration is ready the
// configuration's string wins as before. Follows the language by looking at it every
// frame, so that the value read from the preference store at start counts too. Main thread.

#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class Text;
class VistelText;

class SceneTexts : public Component {
    VISTEL_COMPONENT(SceneTexts)
public:
    std::string deText, enText, esText, plText;

    void Fields(FieldVisitor& v) override;

    // The authored text for a language code.
    [[nodiscard]] const std::string& For(const std::string& code) const;

protected:
    void Update() override;

private:
    Ref<Text> m_label;
    Ref<VistelText> m_localized;
    // The code the label shows; none until the first frame.
    std::optional<std::string> m_lastLang;
};

}  // namespace vistel
