/*
 * Keeps one shared list of lights, which OnEnable adds to and OnDisable removes from, and the
 * ambient colour.
 */
#include "platform/render/light.h"

#include <algorithm>

#include "platform/core/fields.h"

namespace vistel {

namespace {
// Built on first call, so it does not depend on the order of static initialisation.
std::vector<Light*>& Enabled() {
    static std::vector<Light*> list;
    return list;
}
constexpr Color kAmbient{0.2f, 0.2f, 0.2f, 1};
}  // namespace

Color RenderSettings::ambientLight = kAmbient;
void RenderSettings::ResetStatics() { ambientLight = kAmbient; }

void Light::Fields(FieldVisitor& v) {
    v("type", type);
    v("color", color);
    v("intensity", intensity);
    v("range", range);
}

const std::vector<Light*>& Light::enabledLights() { return Enabled(); }
void Light::ResetStatics() { Enabled().clear(); }
void Light::OnEnable() { Enabled().push_back(this); }
// Harmless if ResetStatics has already emptied the list.
void Light::OnDisable() { std::erase(Enabled(), this); }

}  // namespace vistel
