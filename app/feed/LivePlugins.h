#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace app {

// "--live RATE[:THREADS]": events a second in all, and the plug-ins' threads.
struct LiveRate {
    double eventsPerSecond = 0;
    int threads = 4;

    static constexpr int kMostThreads = 64;
};

// Simulated plug-ins: threads that report a realistic mix of events (mostly information, some
// warnings, a few errors, some with details) through the host's thread-safe reporting, each from
// its own thread, together at the rate asked for.
class LivePlugins {
public:
    explicit LivePlugins(LiveRate rate);
    LivePlugins(const LivePlugins&) = delete;
    LivePlugins& operator=(const LivePlugins&) = delete;
    // Stops the threads.
    ~LivePlugins();

    // Stops reporting and joins the threads; once it returns, Reported is final.
    void Stop();
    std::size_t Reported() const noexcept { return reported.load(); }

private:
    void Run(int index);

    LiveRate rate;
    std::atomic<std::size_t> reported{0};
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::vector<std::thread> threads;
};

}  // namespace app
