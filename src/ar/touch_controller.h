#pragma once
// Two-finger gestures on the object that carries the product. In the AR view the second
// finger pans the product over the floor and the pinch scales the product's scale root
// within limits; in the 3D view the second finger pans it in the view plane, the pinch
// moves it along the ray through the pinch centre, and two fingers held on the screen
// put it back to its start every `holdTime` seconds, with a fill indicator under the
// fingers. Nothing happens while the product list is showing. Main thread only.

#include "platform/anim/curve.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/render/bounds.h"
#include "platform/routine/routine.h"

namespace vistel {

class Image;
class RectTransform;

class TouchController : public Component {
    VISTEL_COMPONENT(TouchController)
public:
    // ---- fields, in declaration order
    static Ref<TouchController> instance;
    float holdTime = 0.1f;
    float movementSpeed = 1;
    float speedZoomFactor = 15;
    float minScale = 0.5f;
    float maxScale = 5;
    float holdCounter = 0;
    Vec3 lastTouchPos{0, 0, 0};
    Vec3 touchPosition{0, 0, 0};
    float lastTouchDist = 0;
    float touchDist = 0;
    Ref<RectTransform> resetCanvasTransform;
    Ref<Image> resetImage;
    Curve resetCurve = Curve::Linear();
    Bounds bounds;
    bool boundsSet = false;

    void Fields(FieldVisitor& v) override;

    // The carrier back onto the point it hangs from, and the product's scale and rotation
    // restored (while a product scene is loaded).
    static void Reset();
    static void ResetStatics();

protected:
    void Awake() override;
    void Update() override;

private:
    void UpdateAr(float scale);
    void Update3D();
    // The point under the screen point as far from the main camera as the carrier is.
    Vec3 GetWorldPoint(Vec2 screenPoint) const;
    Routine SurveyBounds();
};

}  // namespace vistel
