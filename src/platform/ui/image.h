#pragma once
// A sprite drawn in a rectangle, optionally filled part-way. Main thread only.
//
// Fill (type Filled): fillAmount in [0, 1] of the image is shown.
//   Horizontal: origin 0 = from the left, 1 = from the right.
//   Vertical:   origin 0 = from the bottom, 1 = from the top.
//   Radial90:   origin 0..3 = the corner it turns about: lower left, upper left,
//               upper right, lower right.
//   Radial180:  origin 0..3 = the edge whose midpoint it turns about: bottom, left, top, right.
//   Radial360:  origin 0..3 = where the sweep starts: bottom, right, top, left.
//   Radial fills sweep clockwise when fillClockwise is set, else counter-clockwise.
// DrawRect() is the rectangle the sprite covers: the element's rectangle, or with
// preserveAspect the largest rectangle of the sprite's aspect centred in it. FilledRect()
// is the part shown by a Horizontal or Vertical fill (the whole DrawRect otherwise).
// Sliced with a sprite that has a border: nine parts over DrawRect(). The corners keep the
// border's size in canvas units (border pixels × canvas referencePixelsPerUnit ÷ sprite
// pixelsPerUnit, shrunk in proportion on an axis where the rectangle is narrower than
// both borders together), the edges stretch along their side, the centre both ways.
// Sliced without a border draws as Simple.
// As a layout element, its preferred size is the sprite's size in canvas units:
// sprite pixels × canvas referencePixelsPerUnit ÷ sprite pixelsPerUnit.

#include <memory>
#include <optional>

#include "platform/media/texture.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout_element.h"
#include "platform/ui/ui_types.h"

namespace vistel {

class Image : public Graphic, public ILayoutElement {
    VISTEL_COMPONENT(Image)
public:
    enum class Type { Simple, Sliced, Tiled, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    bool preserveAspect = false;

    void Fields(FieldVisitor& v) override;

    // In the element's local space (see above).
    Rect DrawRect() const;
    Rect FilledRect() const;
    // The fill amount clamped to [0, 1].
    float ClampedFill() const;

    // A sliced image's parts: the lines between them in the element's local space, left
    // to right and bottom to top, and the texture coordinates of each column and row
    // (from, to). The corners take their border's texels whole; the stretched parts keep
    // half a texel inside their own, so that filtering blends no corner texel into them.
    struct SliceGrid {
        float x[4], y[4];
        float u[3][2], v[3][2];
    };
    // The grid of a sliced image with a bordered sprite; none when it draws otherwise.
    std::optional<SliceGrid> Slices() const;

    float preferredWidth() const override;
    float preferredHeight() const override;
    float minWidth() const override { return 0; }
    float minHeight() const override { return 0; }

protected:
    // SetFillAmount (number), SetSpriteNone.
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

private:
    float SpriteScale() const;
};

}  // namespace vistel
