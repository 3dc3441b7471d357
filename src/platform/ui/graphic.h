#pragma once
// Base of everything a canvas draws (Image, RawImage, Text). Main thread only.
//
// The colour a renderer uses is DrawColor(): color × tint per channel, with alpha also
// multiplied by the CanvasGroup alpha of the element (canvas_group.h). `tint` is not
// a declared field: selectables write it (button colour transitions, the check mark of
// a toggle) so that the authored `color` stays as it was.
// A graphic is a pointer target when raycastTarget is set, it is enabled on an active
// object, its canvas receives pointer events, its CanvasGroup chain blocks raycasts,
// the point lies in its rectangle and inside every clipping rectangle above it, and
// RaycastFilter accepts the point. Its alpha does not matter: a fully transparent
// image still catches pointers.

#include <memory>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace vistel {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;
    // A renderer's material (render's Material asset); none = the renderer's default.
    std::shared_ptr<Asset> material;
    Color tint = Color::White();

    void Fields(FieldVisitor& v) override;

    RectTransform* rectTransform() const;
    // The nearest Canvas on this object or above it.
    Canvas* canvas() const;
    Color DrawColor() const;
    // Further hit test in screen pixels after the rectangle test (default: accept).
    virtual bool RaycastFilter(Vec2 screen) const { return true; }

protected:
    void Awake() override;
    // SetRaycastTarget (bool), SetColorAlpha (number).
    bool OnMessage(std::string_view name, const MessageArg& arg) override;
};

}  // namespace vistel
