#pragma once
// The user's analytics consent: restored from the preference store when the component is
// first enabled, offered on the first run's welcome screen, shown in toggles and captions,
// and stored on every change. Analytics stays off until the user has consented.
// Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace vistel {

class CountlyBehaviour;
class FieldVisitor;
class Object;
class Text;
class Toggle;

class CountlyOptOut : public Component {
    VISTEL_COMPONENT(CountlyOptOut)

public:
    Ref<CountlyBehaviour> countly;
    std::vector<Ref<Object>> firstTimeRoots;
    std::vector<Ref<Object>> continueRoots;
    std::string OptedInText = "Press to opt out.";
    std::string OptedOutText = "Press to opt in.";
    std::vector<Ref<Toggle>> btnToggles;
    std::vector<Ref<Text>> btnTexts;
    bool inited = false;
    // Integer 1: consent given; 0: withheld.
    static constexpr std::string_view CountlyOptOutPrefKey = "CountlyOptOut";

    // Restores the consent once, then shows the client's state in toggles and captions.
    void UpdateButtonText();
    // The consent switch: opens or closes the session, refreshes the controls, stores the choice.
    void SetEnabled(bool isEnabled);
    // The first run shows the consent question (analytics off meanwhile, nothing stored);
    // later runs show the continue screens.
    void ShowFirstrun(bool firstRun);

    void Fields(FieldVisitor& v) override;
    // "SetEnabled" (bool), also as "SetConsent": a stored call whose target is this component
    // itself takes "SetEnabled" as the component's enabled flag, so toggles use "SetConsent";
    // "ShowFirstrun" (bool), "UpdateButtonText".
    bool OnMessage(std::string_view name, const MessageArg& arg) override;

protected:
    void Start() override;
    void OnEnable() override;

private:
    Routine FirstRun();
    void SetToggles(bool on);
};

}  // namespace vistel
