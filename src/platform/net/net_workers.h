#pragma once
// A small pool of worker threads for the main thread's requests (web requests, texture
// loads), so that a screen full of images does not start a thread per image.
//
// Jobs run in the order posted, on one of a few threads started on first use. Each job gets
// a stop token that turns on when the pool shuts down (ResetStatics, process exit); a job
// must then end soon. Callable from any thread.

#include <functional>
#include <stop_token>

namespace vistel {

class NetWorkers {
public:
    static constexpr int kThreads = 4;

    static void Post(std::function<void(std::stop_token)> job);
    // Stops every job, drops those not started and joins the threads; the next Post starts
    // the pool again.
    static void Shutdown();
    static void ResetStatics() { Shutdown(); }
};

}  // namespace vistel
