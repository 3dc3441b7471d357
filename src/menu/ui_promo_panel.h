#pragma once
// One tile of the promotion screen: an optional icon, a headline, a text and a button
// that opens a product at a given feature. Main thread only.

#include <memory>

#include "content/vistel_promo_panel.h"
#include "platform/core/component.h"

namespace vistel {

class Button;
class CanvasGroup;
class Object;
class RectTransform;
class Text;
class UISimpleLoader;
class VerticalLayoutGroup;
class VistelUIImage;

class UIPromoPanel : public Component {
    VISTEL_COMPONENT(UIPromoPanel)
public:
    Ref<RectTransform> rect;
    Ref<Button> button;
    Ref<CanvasGroup> fullGroup, group;
    Ref<Object> icon;
    Ref<VistelUIImage> iconVistelUIImage;
    Ref<VerticalLayoutGroup> verticalLayoutGroup;
    Ref<Text> headText, bodyText, buttonText;
    Ref<Object> textButton;
    Ref<UISimpleLoader> assetLoader;
    VistelPromoPanel promoPanelData;

    void Fields(FieldVisitor& v) override;

    void SetData(const VistelPromoPanel& data);
    void OnPressPromo();

protected:
    void Awake() override;
    // OnPressPromo (the button's stored call).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
