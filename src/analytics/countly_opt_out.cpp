/*
 * Keeps the user's analytics consent in step between the stored preference, the CountlyBehaviour
 * client and the toggles and labels on screen. The display follows the client's own flag; the
 * preference is restored by the first UpdateButtonText that finds a client while inited is false,
 * and written by SetEnabled. Start runs a coroutine that hides both groups of roots and refreshes
 * the labels once the configuration is ready, while ShowFirstrun picks the group to show.
 */
#include "analytics/countly_opt_out.h"

#include "analytics/countly_behaviour.h"
#include "content/vistel_asset_loader.h"
#include "content/vistel_config.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/log/log.h"
#include "platform/store/prefs.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace vistel {

void CountlyOptOut::UpdateButtonText() {
    CountlyBehaviour* client = countly.get();
    if (!client) {
        Log::Error("CountlyOptOut.UpdateButtonText: no analytics client");
        return;
    }
    // Comes before the client's state is read, so that the display shows the restored choice. A
    // missing key means no consent, as does any value but 1: a stored 0 or 2 gives false.
    if (!inited) {
        inited = true;
        client->SetIsEnabled(Prefs::HasKey(CountlyOptOutPrefKey) && Prefs::GetInt(CountlyOptOutPrefKey) == 1);
        Log::Warning("CountlyOptOut.init: {0}", client->IsEnabled());
    }
    const bool enabled = client->IsEnabled();
    const std::string& key = enabled ? OptedInText : OptedOutText;
    SetToggles(enabled);
    // Until the configuration is ready the labels keep their text; FirstRun refreshes them
    // afterwards.
    if (VistelAssetLoader::ConfigReady()) {
        if (const auto& config = VistelAssetLoader::Config()) {
            for (auto& label : btnTexts)
                if (Text* t = label.get()) t->text = config->GetString(key, t->text);
        }
    }
    Log::Warning("CountlyOptOut.IsEnabled: {0}", enabled);
    Canvas::ForceUpdateCanvases();
}

void CountlyOptOut::SetEnabled(bool isEnabled) {
    CountlyBehaviour* client = countly.get();
    if (!client) {
        Log::Error("CountlyOptOut.SetEnabled: no analytics client");
        return;
    }
    // The user's choice supersedes the stored one: restoring after it would undo it.
    inited = true;
    // Going from off to on joins the client's previous sender thread, so this call can block.
    client->SetIsEnabled(isEnabled);
    UpdateButtonText();
    Log::Info("CountlyOptOut.SetEnabled: {0}", isEnabled);
    Prefs::SetInt(CountlyOptOutPrefKey, isEnabled ? 1 : 0);
}

void CountlyOptOut::ShowFirstrun(bool firstRun) {
    if (firstRun) {
        // Switches off the client alone: the stored choice and inited stay as they are.
        if (CountlyBehaviour* client = countly.get()) client->SetIsEnabled(false);
    }
    for (auto& root : firstTimeRoots)
        if (Object* o = root.get()) o->SetActive(firstRun);
    for (auto& root : continueRoots)
        if (Object* o = root.get()) o->SetActive(!firstRun);
}

void CountlyOptOut::Fields(FieldVisitor& v) {
    v("countly", countly);
    v("firstTimeRoots", firstTimeRoots);
    v("continueRoots", continueRoots);
    v("OptedInText", OptedInText);
    v("OptedOutText", OptedOutText);
    v("btnToggles", btnToggles);
    v("btnTexts", btnTexts);
    v("inited", inited);
}

bool CountlyOptOut::OnMessage(std::string_view name, const MessageArg& arg) {
    if (name == "SetEnabled" || name == "SetConsent") SetEnabled(ArgBool(arg));
    else if (name == "ShowFirstrun") ShowFirstrun(ArgBool(arg));
    else if (name == "UpdateButtonText") UpdateButtonText();
    else return false;
    return true;
}

void CountlyOptOut::Start() { StartCoroutine(FirstRun()); }

void CountlyOptOut::OnEnable() { UpdateButtonText(); }

Routine CountlyOptOut::FirstRun() {
    for (auto& root : firstTimeRoots)
        if (Object* o = root.get()) o->SetActive(false);
    for (auto& root : continueRoots)
        if (Object* o = root.get()) o->SetActive(false);
    bool ready = false;
    // The wait follows the check, so one frame ends even when the configuration is ready at once.
    while (!ready) {
        ready = VistelAssetLoader::ConfigReady();
        co_await WaitForEndOfFrame();
    }
    if (CountlyBehaviour* client = countly.get()) SetToggles(client->IsEnabled());
    UpdateButtonText();
}

// Sets the toggles without notifying, so that showing a state is not taken for a new choice.
void CountlyOptOut::SetToggles(bool on) {
    for (auto& toggle : btnToggles)
        if (Toggle* t = toggle.get()) t->SetIsOnWithoutNotify(on);
}

}  // namespace vistel
