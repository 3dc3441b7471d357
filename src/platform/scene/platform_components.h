#pragma once
// Registers the engine's own component types (core, render, UI) and asset types
// (Material) with the registries, so that scene documents can name them. Call once at
// start-up, before the first scene loads; calling it again changes nothing. The
// application registers its own types the same way, in its own function.

namespace vistel {

void RegisterPlatformComponents();

}  // namespace vistel
