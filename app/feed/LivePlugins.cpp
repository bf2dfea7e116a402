/*
 * Runs threads that feed made-up plug-in events into the host's event buffer at a set overall
 * rate. The constructor starts a Run loop per thread, which works out from the time since its
 * start how many events are due, builds them with MakeEvent and reports them. The mutex guards the
 * stopping flag, which Stop sets before it wakes and joins the threads.
 */
#include "app/feed/LivePlugins.h"

#include <boost/date_time/posix_time/posix_time.hpp>
#include <chrono>
#include <cmath>
#include <random>

#include "app/feed/InputError.h"
#include "host/events/EventBuffer.h"

namespace app {
namespace {

// A thread wakes at least this often, to report what fell due and to see a stop.
constexpr std::chrono::milliseconds kLongestSleep{20};

const char* const kPlugins[] = {"Grain Lab",      "Colour Forge", "Tapeline Denoise",
                                "Loudness Meter", "Frame Cache",  "Stabiliser Pro"};

// One roll from 0 to 99 picks the type: 0 to 71 gives 1, 72 to 92 gives 2 and 93 to 99 gives 3, so
// about 72, 21 and 7 in a hundred.
SDKErrors::Event MakeEvent(std::mt19937& random, int thread, std::size_t number) {
    const std::string plugin = kPlugins[static_cast<std::size_t>(thread) % std::size(kPlugins)];
    const std::string frame = std::to_string(number);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> milliseconds(3, 180);
    const int roll = percent(random);
    SDKErrors::Event event;
    std::string text, details;
    if (roll < 72) {
        event.type = 1;
        text = plugin + ": frame " + frame + " rendered in " +
               std::to_string(milliseconds(random)) + " ms";
    } else if (roll < 93) {
        event.type = 2;
        text = plugin + ": frame " + frame + " took " + std::to_string(milliseconds(random) * 4) +
               " ms, over the real-time budget";
        details = "Preview playback may drop frames.\nLower the preview quality to keep up.";
    } else {
        event.type = 3;
        text = plugin + ": could not read the cache for frame " + frame;
        details =
            "The cache file is locked by another process.\nError code: 0x80070020\n"
            "The frame is rendered again from the source.";
    }
    event.text = host::FromUTF8(text);
    event.details = host::FromUTF8(details);
    // A live report is stamped when the host takes it.
    event.time = boost::posix_time::microsec_clock::local_time();
    return event;
}

}  // namespace

LivePlugins::LivePlugins(LiveRate rate) : rate(rate) {
    // The threads use the mutex, the condition and the flag at once; these are declared before the
    // vector, so they already exist.
    for (int k = 0; k < rate.threads; ++k) threads.emplace_back([this, k] { Run(k); });
}

LivePlugins::~LivePlugins() {
    Stop();
}

void LivePlugins::Stop() {
    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so that a thread about to sleep cannot miss the wake-up.
        stopping = true;
    }
    wake.notify_all();
    for (std::thread& thread : threads) {
        // A joined thread is no longer joinable, so the destructor may call Stop again after an
        // explicit call.
        if (thread.joinable()) thread.join();
    }
}

void LivePlugins::Run(int index) {
    using Clock = std::chrono::steady_clock;
    // A fixed seed for each index gives a thread the same rolls on every run.
    std::mt19937 random(static_cast<unsigned>(index) * 7919u + 17u);
    const double perSecond = rate.eventsPerSecond / rate.threads;
    const Clock::time_point start = Clock::now();
    std::size_t sent = 0;
    std::unique_lock lock(mutex);
    while (!stopping) {
        // Report what has fallen due since the start, so the rate holds however the thread
        // was woken; outside the lock, as plug-ins report in parallel.
        const std::chrono::duration<double> elapsed = Clock::now() - start;
        // At 100 events a second over 4 threads, each owes 25 a second: after 0.1 s, 2.5 is cut to
        // 2, and the third falls due at 3 / 25 = 0.12 s.
        const auto due = static_cast<std::size_t>(elapsed.count() * perSecond);
        lock.unlock();
        for (; sent < due; ++sent) {
            host::EventBuffer::Instance().Report(MakeEvent(random, index, sent));
            reported.fetch_add(1);
        }
        lock.lock();
        const auto next = start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>((sent + 1) / perSecond));
        wake.wait_until(lock, std::min(next, Clock::now() + kLongestSleep),
                        [this] { return stopping; });
    }
}

}  // namespace app
