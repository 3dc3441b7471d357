#pragma once
// The root of a UI tree: how its elements map to the screen, and in which order
// canvases are drawn and hit. Main thread only.
//
// Screen-space canvases (ScreenSpaceOverlay, ScreenSpaceCamera) that are roots cover
// the screen: the canvas fits its RectTransform to the screen at every layout pass
// (UiSystem, Render phase; ForceUpdateCanvases; its own OnEnable) with
//   scale      = scaleFactor (or its CanvasScaler's result, canvas_scaler.h)
//   sizeDelta  = screen size ÷ scale         (the canvas's own units)
//   localScale = scale, pivot (0.5, 0.5), placed so that world coordinates of every
//                element below it are screen pixels, origin lower left.
// ScreenSpaceCamera canvases are laid out and hit exactly as overlay canvases; their
// camera (worldCamera) only tells a renderer when to draw them. WorldSpace canvases
// keep their RectTransform as authored; hitting them needs a ray from the event camera,
// which a renderer supplies with SetScreenRayProvider.
//
// Order: world-space canvases are drawn first, then screen-space camera ones, then
// overlays. Within each kind by sortingOrder (lower first), then by hierarchy order.
// A canvas nested in another one is part of it, unless it has overrideSorting: then it
// is a layer of its own, sorted by its own sortingOrder among the root canvases of its
// kind. A disabled Canvas (component) hides its whole subtree from drawing and from
// pointer events; receivesPointerEvents false keeps it drawn but lets pointers through.

#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/ui_types.h"

namespace vistel {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas final : public Component {
    VISTEL_COMPONENT(Canvas)
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false;
    // Sprite pixels per unit that make one sprite pixel one canvas unit (Image sizes).
    float referencePixelsPerUnit = 100;
    // Canvas units to screen pixels, when no enabled CanvasScaler decides it.
    float scaleFactor = 1;
    // The event camera (a render Camera), used for world-space hits and by renderers.
    Ref<Component> worldCamera;
    float planeDistance = 100;
    bool receivesPointerEvents = true;

    void Fields(FieldVisitor& v) override;

    RectTransform* rectTransform() const;
    bool isRootCanvas() const;
    // The outermost enclosing canvas (itself when it is a root).
    Canvas* rootCanvas() const;
    // The canvas whose layer this one draws in: itself if root or overriding, else the parent's.
    Canvas* sortingCanvas() const;
    // The scale in use after the last fit (root canvases), else the root's.
    float effectiveScaleFactor() const;
    // The referencePixelsPerUnit in use (the scaler's when it has one).
    float effectiveReferencePixelsPerUnit() const;
    bool IsScreenSpace() const;

    // Mapping for screen-space canvases (the root's): world point → screen pixels, or
    // → canvas units from the canvas's lower-left corner; and a screen point as a ray
    // in world space (from the canvas plane's front, along the canvas's forward axis).
    Vec2 WorldToScreen(Vec3 world) const;
    Vec2 WorldToCanvas(Vec3 world) const;
    void ScreenRay(Vec2 screen, Vec3& origin, Vec3& direction) const;

    // Fits this root canvas to the screen now (screen-space roots only).
    void FitToScreen();

    // Runs the UI layout pass now: fits every root canvas, rebuilds every layout, and
    // re-applies every rectangle. Callable at any time.
    static void ForceUpdateCanvases();
    // Root and overriding canvases that are active and enabled, in drawing order.
    static std::vector<Canvas*> SortedLayers();

    // A world-space ray for a screen point through a camera component (the event
    // camera); false when there is none. Set by a renderer that has cameras.
    using ScreenRayProvider = std::function<bool(Component* camera, Vec2 screen, Vec3& origin, Vec3& direction)>;
    static void SetScreenRayProvider(ScreenRayProvider provider);
    static const ScreenRayProvider& screenRayProvider();

    static void ResetStatics();

protected:
    void Awake() override;
    void OnEnable() override;
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

private:
    float m_appliedScale = 1;
    static ScreenRayProvider s_rayProvider;
};

}  // namespace vistel
