/*
 * Runs queued jobs on a fixed set of threads behind one process-wide pool. Post fills the queue
 * and starts the threads when there are none, Run takes jobs from the front, and Shutdown stops
 * and joins. One mutex guards the queue, the thread list and the stop source; a worker lets go of
 * it before running its job.
 */
#include "platform/net/net_workers.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace vistel {

namespace {

class Pool {
public:
    ~Pool() { Shutdown(); }

    void Post(std::function<void(std::stop_token)> job) {
        std::lock_guard lock(m_mutex);
        if (m_threads.empty()) {
            // A stop source that was triggered stays triggered, so a restart after Shutdown needs
            // a new one.
            m_stop = std::stop_source();
            for (int i = 0; i < NetWorkers::kThreads; ++i) m_threads.emplace_back([this, token = m_stop.get_token()] { Run(token); });
        }
        m_jobs.push_back(std::move(job));
        m_changed.notify_one();
    }

    void Shutdown() {
        // Joined outside the lock, because a waking worker needs the mutex before it can see the
        // stop and return.
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(m_mutex);
            m_stop.request_stop();
            m_jobs.clear();
            threads = std::move(m_threads);
            m_threads.clear();
            m_changed.notify_all();
        }
        for (auto& t : threads) t.join();
    }

private:
    void Run(std::stop_token token) {
        for (;;) {
            std::function<void(std::stop_token)> job;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return token.stop_requested() || !m_jobs.empty(); });
                if (token.stop_requested()) return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job(token);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void(std::stop_token)>> m_jobs;
    std::vector<std::thread> m_threads;
    std::stop_source m_stop;
};

Pool& ThePool() {
    static Pool pool;
    return pool;
}

}  // namespace

void NetWorkers::Post(std::function<void(std::stop_token)> job) { ThePool().Post(std::move(job)); }
void NetWorkers::Shutdown() { ThePool().Shutdown(); }

}  // namespace vistel
