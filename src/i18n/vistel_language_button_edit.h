#pragma once
// A button of the in-app language overlay: shows whether its language is the current
// one (sprite and label colour) and switches to it when pressed. Main thread only.

#include <memory>
#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace vistel {

class Image;
class Sprite;
class Text;

class VistelLanguageButtonEdit : public Component {
    VISTEL_COMPONENT(VistelLanguageButtonEdit)
public:
    ~VistelLanguageButtonEdit() override;

    std::string language = "DE";
    Ref<Image> buttonImage;
    Ref<Text> text;
    std::shared_ptr<Sprite> onSprite;
    std::shared_ptr<Sprite> offSprite;
    Color onColor = Color::White();
    Color offColor = Color::White();

    void Fields(FieldVisitor& v) override;

    void OnSelectLang();
    // On: onSprite and onColor; off: offSprite and offColor.
    void UpdateLook();

protected:
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

private:
    void Unsubscribe();

    Event<>::Id m_languageSubscription = 0;
};

}  // namespace vistel
