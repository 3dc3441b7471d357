#pragma once
// The interface language: one class-wide code ("DE", "EN", "ES", "PL"), kept in the
// preference store and checked once at start against the languages the configuration
// offers. String lookups read it on every call; the labels, the language buttons and
// the application controller follow it through OnLanguageChanged.
// Main thread only (the preference store is).

#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/event.h"

namespace vistel {

class VistelLanguage : public Component {
    VISTEL_COMPONENT(VistelLanguage)
public:
    // ---- class-wide state ----
    static inline const std::string PREF_KEY_LANG = "vistel_language";
    static inline std::string language = "DE";
    // Called after every change, in subscription order.
    static inline Event<> OnLanguageChanged;

    static const std::string& Language() { return language; }
    // The user's choice: logs the request, and when the code differs sets it, stores
    // it and notifies every subscriber.
    static void SetLanguage(const std::string& value);
    // Sets the code as it is: nothing stored, nobody notified (the stored value at
    // start, and tests).
    static void SetLanguageDirect(const std::string& value) { language = value; }

    static void ResetStatics();

protected:
    // Takes the stored code, and replaces it by the first offered one when the
    // configuration does not offer it: at once when it is ready, else as soon as it is
    // (before the first-run flow or the main scene shows a label).
    void Start() override;
    void OnDestroy() override;

private:
    static void CheckOffered();
    uint64_t m_readyHandler = 0;
};

}  // namespace vistel
