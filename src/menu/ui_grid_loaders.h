#pragma once
// The two small loaders of the grid tiles. Main thread only.
//
// UIGridLoader is the spinner shown while a thumbnail loads: the image's fill sweeps
// clockwise to full in one second and back counter-clockwise in the next.
// UISimpleLoader is the download ring: its fill is the progress, full at 91 %.

#include "platform/core/component.h"

namespace vistel {

class Image;

class UIGridLoader : public Component {
    VISTEL_COMPONENT(UIGridLoader)
public:
    Ref<Image> image;
    bool endless = true;
    float progress = 0;

    void Fields(FieldVisitor& v) override;
    void SetProgress(float v);

protected:
    void Update() override;
};

class UISimpleLoader : public Component {
    VISTEL_COMPONENT(UISimpleLoader)
public:
    Ref<Image> image;
    float progress = 0;

    void Fields(FieldVisitor& v) override;
    void SetProgress(float v);

protected:
    void Start() override;
};

}  // namespace vistel
