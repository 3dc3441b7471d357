#pragma once
// Every class-wide value of the application back to its start: what a fresh process
// would see. Tests use it to start the application a second time in one process (the
// preferences and files on disk stay as they are); the engine must have been destroyed
// first. Main thread only.

namespace vistel {

void ResetApplicationStatics();

}  // namespace vistel
