#pragma once
// The main thread: the thread that runs the frames (the one that made the engine).
//
// Operations that only the main thread may call say so in their header and check it in
// builds with assertions (NDEBUG not defined):
//
//     void SceneManager::LoadScene(const std::string& name) {
//         VISTEL_MAIN_THREAD_ONLY("SceneManager.LoadScene");
//
// A call from any other thread logs the operation as an error and aborts, so that a test
// that makes one fails at once, naming it. Before any engine exists every thread counts as
// the main one (tools and tests that use a facility without an engine).

namespace vistel::MainThread {

// The calling thread becomes the main thread.
void Set();
// True on the main thread, and on every thread while none is set.
bool IsCurrent();
// Aborts, naming `operation`, when called off the main thread.
void Check(const char* operation);

}  // namespace vistel::MainThread

#ifdef NDEBUG
#define VISTEL_MAIN_THREAD_ONLY(operation) ((void)0)
#else
#define VISTEL_MAIN_THREAD_ONLY(operation) ::vistel::MainThread::Check(operation)
#endif
