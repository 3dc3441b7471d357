/*
 * Polls the screen orientation and hands a change to Apply, which records it and switches both
 * lists. Start applies without comparing, so the scene's own active states never last.
 */
#include "ui/device_orientation_toggle.h"

#include "platform/core/fields.h"
#include "platform/core/object.h"

namespace vistel {

void DeviceOrientationToggle::Fields(FieldVisitor& v) {
    v("orientation", orientation);
    v("portraitObjects", portraitObjects);
    v("landscapeObjects", landscapeObjects);
}

void DeviceOrientationToggle::Apply(ScreenOrientation o) {
    // Recorded here so that Update stays idle until the next change.
    orientation = o;
    const bool portrait = IsPortrait(o);
    for (auto& obj : portraitObjects)
        if (obj) obj->SetActive(portrait);
    for (auto& obj : landscapeObjects)
        if (obj) obj->SetActive(!portrait);
}

void DeviceOrientationToggle::Start() { Apply(Screen::orientation()); }

void DeviceOrientationToggle::Update() {
    if (Screen::orientation() != orientation) Apply(Screen::orientation());
}

}  // namespace vistel
