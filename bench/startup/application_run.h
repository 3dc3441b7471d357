#pragma once
// The steps of one start of the application as a new process of the command-line host runs
// it, against a catalogue served by a ChildServer, for the start-up benchmarks. Each start
// brings its own engine (created between PrepareStart and BootApplication, destroyed before
// EndStart). Main thread only.
//
//     if (!bench::PrepareStart(data, server)) ...
//     {
//         Engine engine;
//         bench::BootApplication();
//         ... frames ...
//     }
//     bench::EndStart();

#include <string>

#include "platform/core/result.h"

namespace vistel::bench {

class ChildServer;

// The data folder `data` and the preferences in it (data/prefs.db, created when missing),
// and the server that serves the content, with its CA as the only one trusted.
Result<void> PrepareStart(const std::string& data, const ChildServer& server);

// The application on the engine that now exists, on a phone's portrait screen.
void BootApplication();

// The choices the first-run screens store (language EN; consent to usage reports
// declined), so that a later start shows no first-run screens and sends no reports.
void StoreFirstRunChoices();

// What a new process would not see of this one: the class-wide state, the network workers,
// the open preferences. The data folder stays. The engine must be gone.
void EndStart();

}  // namespace vistel::bench
