#include "ar/touch_controller.h"

#include <algorithm>

#include "app/vistel_control.h"
#include "platform/core/engine.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "product/vistel_product_control.h"

namespace vistel {

Ref<TouchController> TouchController::instance;

namespace {
bool Moved(const Touch& t) { return t.phase == TouchPhase::Moved; }
}  // namespace

void TouchController::Fields(FieldVisitor& v) {
    v("holdTime", holdTime);
    v("movementSpeed", movementSpeed);
    v("speedZoomFactor", speedZoomFactor);
    v("minScale", minScale);
    v("maxScale", maxScale);
    v("holdCounter", holdCounter);
    v("lastTouchPos", lastTouchPos);
    v("touchPosition", touchPosition);
    v("lastTouchDist", lastTouchDist);
    v("touchDist", touchDist);
    v("resetCanvasTransform", resetCanvasTransform);
    v("resetImage", resetImage);
    v("resetCurve", resetCurve);
    v("boundsSet", boundsSet);
}

void TouchController::Reset() {
    // Back onto the point it hangs from: the origin in the 3D view, the placed anchor in AR.
    if (TouchController* c = instance.get()) c->transform()->SetLocalPosition({0, 0, 0});
    if (VistelControl::DidLoadScene()) VistelControl::ResetTransform();
}

void TouchController::ResetStatics() { instance.reset(); }

void TouchController::Awake() { instance = this; }

Vec3 TouchController::GetWorldPoint(Vec2 screenPoint) const {
    Camera* cam = Camera::main();
    if (!cam) return transform()->position();
    const Vec3 eye = cam->transform()->position();
    const float distance = glm::length(transform()->position() - eye);
    return eye + cam->ScreenPointToRay(screenPoint).direction * distance;
}

void TouchController::Update() {
    // 1. The product's scale.
    auto* product = VistelProductControl::Instance();
    if (!product || !product->scaleRoot) return;
    const float scale = product->scaleRoot->localScale().x;
    // 2. Not while the product list is shown.
    auto* control = VistelControl::Instance();
    if (control && control->ListVisible()) {
        boundsSet = false;
        return;
    }
    if (VistelControl::IsCameraInstanceAR()) UpdateAr(scale);
    else Update3D();
}

void TouchController::UpdateAr(float scale) {
    // 1. Two fingers only.
    if (Input::touchCount() != 2) return;
    const Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
    // 2. A second finger down starts a gesture.
    if (b.phase == TouchPhase::Began) {
        lastTouchPos = GetWorldPoint(b.position);
        touchDist = lastTouchDist = glm::distance(a.position, b.position);
    }
    // 3. Over the floor: the world points' vertical difference drives depth, the height stays.
    if (Moved(b)) {
        touchPosition = GetWorldPoint(b.position);
        transform()->Translate(
            {(touchPosition.x - lastTouchPos.x) * movementSpeed, 0, (touchPosition.y - lastTouchPos.y) * movementSpeed},
            Space::World);
        lastTouchPos = touchPosition;
    }
    // 4. Only while a finger moves.
    if (!Moved(a) && !Moved(b)) return;
    // 5., 6. Spreading the fingers scales the product, within its limits.
    touchDist = glm::distance(a.position, b.position);
    const float next = std::clamp(scale + speedZoomFactor * Time::deltaTime() * (touchDist - lastTouchDist) * 0.001f,
                                  minScale, maxScale);
    VistelProductControl::Instance()->scaleRoot->SetLocalScale(Vec3(next));
    lastTouchDist = touchDist;
}

void TouchController::Update3D() {
    Vec2 p{0, 0};
    const int count = Input::touchCount();
    if (count == 0) {
        holdCounter = 0;
    } else if (count == 2) {
        const Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
        // 1. A second finger down starts a gesture.
        if (b.phase == TouchPhase::Began) {
            lastTouchPos = GetWorldPoint(b.position);
            touchDist = lastTouchDist = glm::distance(a.position, b.position);
        }
        // 2. In the view plane.
        if (Moved(b)) {
            touchPosition = GetWorldPoint(b.position);
            transform()->Translate({(touchPosition.x - lastTouchPos.x) * movementSpeed,
                                    (touchPosition.y - lastTouchPos.y) * movementSpeed, 0},
                                   Space::World);
            lastTouchPos = touchPosition;
        }
        // 3. The fingers' spread and midpoint.
        touchDist = glm::distance(a.position, b.position);
        const Vec2 mid = (a.position + b.position) * 0.5f;
        // 4. Spreading the fingers brings the product towards the camera along the ray.
        if (Moved(a) || Moved(b)) {
            if (Camera* cam = Camera::main()) {
                Ray ray = cam->ScreenPointToRay(mid);
                float d = glm::distance(transform()->position(), cam->transform()->position());
                float step = speedZoomFactor * Time::deltaTime() * (touchDist - lastTouchDist) * -0.001f;
                transform()->Translate(ray.GetPoint(d + step) - ray.GetPoint(d), Space::World);
            }
            lastTouchDist = touchDist;
        }
        // 5. The midpoint is the gesture's new place.
        p = mid;
        // 6. Fingers resting (or pinching) reset the product every holdTime seconds.
        if (touchDist - lastTouchDist < 10) {
            if (holdCounter >= holdTime) {
                holdCounter = 0;
                Reset();
            }
            holdCounter += Time::deltaTime();
        } else {
            holdCounter = 0;
        }
    } else {
        p = Input::GetTouch(0).position;
    }
    // 7. The indicator.
    if (Image* img = resetImage.get())
        img->fillAmount = resetCurve.Evaluate(std::clamp(holdCounter / holdTime, 0.0f, 1.0f));
    if (RectTransform* area = resetCanvasTransform.get(); area && resetImage) {
        Camera* cam = Camera::main();
        if (cam && cam->pixelWidth() > 0 && cam->pixelHeight() > 0) {
            const Rect r = area->rect();
            auto* rt = dynamic_cast<RectTransform*>(resetImage->transform());
            if (rt)
                rt->SetAnchoredPosition(
                    {p.x / float(cam->pixelWidth()) * r.width, p.y / float(cam->pixelHeight()) * r.height});
        }
    }
    // 8. The bounds survey, once per showing of a scene.
    if (VistelControl::DidLoadScene() && !boundsSet) {
        StartCoroutine(SurveyBounds());
        boundsSet = true;
    }
}

Routine TouchController::SurveyBounds() {
    co_await WaitForSeconds(1);
    for (Renderer* r : gameObject()->GetComponentsInChildren<Renderer>())
        if (r->enabled()) bounds.Encapsulate(r->bounds());
    Log::Warning("LocalBounds are " + bounds.ToString() + (boundsSet ? "True" : "False"));
}

}  // namespace vistel
