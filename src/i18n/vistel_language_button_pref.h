#pragma once
// A language button of a preferences screen: its image shows colorOn while its
// language is the current one, colorOff otherwise. Main thread only.

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class Button;

class VistelLanguageButtonPref : public Component {
    VISTEL_COMPONENT(VistelLanguageButtonPref)
public:
    std::string language = "DE";
    Ref<Button> button;
    Color colorOn = Color::White();
    Color colorOff = Color::White();

    void Fields(FieldVisitor& v) override;

    void OnSelectLang();

protected:
    void Start() override;
    void Update() override;
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
