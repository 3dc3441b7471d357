#pragma once
// Makes the language and localized-label components (and the cached image) known to
// scene documents by their type names. Called once at start-up, on the main thread.

namespace vistel {

void RegisterI18nComponents();

}  // namespace vistel
