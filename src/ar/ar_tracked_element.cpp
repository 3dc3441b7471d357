/*
 * Keeps the registry of elements and the flags that decide whether one counts as tracked. Awake
 * enters an element and OnDestroy takes it out, so the raw pointers do not outlive their elements.
 * Start turns the renderers off, and they stay so until ToggleActive(true) is called.
 */
#include "ar/ar_tracked_element.h"

#include <algorithm>

#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/log/log.h"
#include "platform/render/renderer.h"

namespace vistel {

std::vector<ARTrackedElement*> ARTrackedElement::TrackedElements;

void ARTrackedElement::Fields(FieldVisitor& v) {
    v("tracked", tracked);
    v("ignore", ignore);
    v("groundPlaneElement", groundPlaneElement);
    v("allowScaleRotate", allowScaleRotate);
    v("allowSecondaryScaleRotate", allowSecondaryScaleRotate);
    v("extraScale", extraScale);
    v("target", target);
    v("secondaryTarget", secondaryTarget);
}

bool ARTrackedElement::Tracked() const { return tracked && !ignore && gameObject()->activeInHierarchy(); }

void ARTrackedElement::SetIgnore(bool value) {
    ignore = value;
    Log::Info("ARTrackedElement:" + gameObject()->name() + (value ? " : ignored" : " : active"));
}

void ARTrackedElement::ToggleActive(bool enabled) {
    for (Renderer* r : gameObject()->GetComponentsInChildren<Renderer>()) r->SetEnabled(enabled);
}

void ARTrackedElement::Restart() {
    // A copy: switching an object on may create or remove elements.
    std::vector<Ref<ARTrackedElement>> all(TrackedElements.begin(), TrackedElements.end());
    for (auto& e : all) {
        // An element destroyed by an earlier pass of this loop reads as empty here.
        if (!e) continue;
        e->ignore = false;
        e->gameObject()->SetActive(true);
        e->ToggleActive(false);
    }
}

void ARTrackedElement::DeleteUntracked() {
    // Runs backwards so that an erase moves only entries already visited: of three, dropping index
    // 1 shifts the old index 2 down, and index 0 is next.
    for (size_t i = TrackedElements.size(); i-- > 0;) {
        // Covers a list that shrank by more than the one entry erased here.
        if (i >= TrackedElements.size()) continue;
        ARTrackedElement* e = TrackedElements[i];
        if (e->Tracked()) continue;
        // Erased before Destroy, so the pointer is out of the list whenever the object goes;
        // OnDestroy then finds nothing to erase.
        TrackedElements.erase(TrackedElements.begin() + std::ptrdiff_t(i));
        Destroy(e->gameObject());
    }
}

void ARTrackedElement::ResetStatics() { TrackedElements.clear(); }

void ARTrackedElement::Awake() {
    if (std::find(TrackedElements.begin(), TrackedElements.end(), this) == TrackedElements.end())
        TrackedElements.push_back(this);
}

void ARTrackedElement::Start() { ToggleActive(false); }

void ARTrackedElement::Update() {
    // The element's own mesh, if it has one, never shows.
    if (auto* r = GetComponent<Renderer>(); r && r->enabled()) r->SetEnabled(false);
}

void ARTrackedElement::OnDestroy() { std::erase(TrackedElements, this); }

}  // namespace vistel
