#pragma once
// A stand-alone product button with its own download display: a filling bar with the
// percentage while loading, and a status sprite (downloaded or not) afterwards.
// Main thread only.

#include <memory>

#include "platform/core/component.h"

namespace vistel {

class Button;
class Image;
class Object;
class Sprite;
class Text;

class VistelProductButton : public Component {
    VISTEL_COMPONENT(VistelProductButton)
public:
    std::string id;
    Ref<Button> button;
    Ref<Text> label, percent;
    Ref<Image> loading;
    Ref<Object> loadingBG;
    Ref<Image> status;
    std::shared_ptr<Sprite> downSprite, readySprite;
    float progress = 0;

    void Fields(FieldVisitor& v) override;

    void LoadingEnabled(bool visible);
    void StatusEnabled(bool ready);

protected:
    void Start() override;
    void Update() override;
};

}  // namespace vistel
