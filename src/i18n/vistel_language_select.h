#pragma once
// The flag switcher: lights the flag of the current language and steps to the next
// language the configuration offers. Main thread only.

#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class Image;

class VistelLanguageSelect : public Component {
    VISTEL_COMPONENT(VistelLanguageSelect)
public:
    Ref<Image> enFlag;
    Ref<Image> deFlag;
    Ref<Image> esFlag;
    Ref<Image> plFlag;
    Color colorOn = Color::White();
    Color colorOff = Color::White();

    void Fields(FieldVisitor& v) override;

    // The offered language after the current one (the first after the last, and the
    // first when the current one is not offered).
    void NextLanguage();

protected:
    void Update() override;
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

private:
    // The code the flags show; none until the first frame.
    std::optional<std::string> lastLang;
};

}  // namespace vistel
