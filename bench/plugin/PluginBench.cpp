// The plug-in layer's two roads into the host's buffer, timed. Each mode prints one JSON object.
//   --report=N          N events reported through a plug-in's reporter from 8 threads at once,
//                       each report timed from the call to its answer (the event is then in
//                       the buffer) in runs of 64: the median nanoseconds an event
//   --listen=PATH       the events file at PATH, its lines sent by 8 programs at once over a
//                       --listen socket until the last event is in the buffer, beside reading
//                       the same file as --events does into the same buffer
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/feed/EventsFileReader.h"
#include "app/plugin/ListenSocket.h"
#include "app/plugin/PluginReporter.h"
#include "host/core/Host.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/UIQueue.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kThreads = 8;
constexpr std::size_t kRun = 64;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// A start all threads wait for, so that their reports come at once.
class StartLine {
public:
    explicit StartLine(int count) : waiting(count) {}
    void Arrive() {
        waiting.fetch_sub(1);
        while (waiting.load() > 0) std::this_thread::yield();
    }

private:
    std::atomic<int> waiting;
};

void ResetBuffer() {
    host::EventBuffer::Instance().Clear();
    host::UIQueue::Instance().Discard();
}

int Report(std::size_t n) {
    ResetBuffer();
    app::PluginReporter owner;
    const NelvaraReporter* reporter = owner.Get();
    const std::size_t each = std::max<std::size_t>(n / kThreads, kRun);
    std::vector<std::vector<double>> perEvent(kThreads);
    std::atomic<int> refused{0};
    StartLine start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            char text[64];
            perEvent[t].reserve(each / kRun + 1);
            start.Arrive();
            for (std::size_t k = 0; k < each; k += kRun) {
                const std::size_t end = std::min(each, k + kRun);
                const Clock::time_point from = Clock::now();
                for (std::size_t i = k; i < end; ++i) {
                    std::snprintf(text, sizeof text, "plug-in thread %d event %zu", t, i);
                    if (reporter->report(reporter, 1 + static_cast<int>(i % 3), text,
                                         i % 2 ? "details of the event" : nullptr) != 0) {
                        refused.fetch_add(1);
                    }
                }
                perEvent[t].push_back(Seconds(from, Clock::now()) * 1e9 /
                                      static_cast<double>(end - k));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    const std::size_t reported = host::EventBuffer::Instance().Size();
    std::vector<double> all;
    for (const auto& runs : perEvent) all.insert(all.end(), runs.begin(), runs.end());
    std::sort(all.begin(), all.end());
    ResetBuffer();
    if (refused.load() != 0 || reported != each * kThreads) {
        std::fprintf(stderr, "%d reports refused, %zu of %zu in the buffer\n", refused.load(),
                     reported, each * kThreads);
        return 1;
    }
    std::printf("{\"n\": %zu, \"threads\": %d, \"median_ns\": %.1f}\n", reported, kThreads,
                all[all.size() / 2]);
    return 0;
}

// The file's lines in kThreads parts of whole lines, in the file's order.
std::vector<std::string> SplitLines(const std::string& text, std::size_t& lines) {
    lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (int t = 0; t < kThreads; ++t) {
        std::size_t to = text.size();
        if (t + 1 < kThreads) {
            to = text.find('\n', std::min(text.size(), text.size() * (t + 1) / kThreads));
            to = to == std::string::npos ? text.size() : to + 1;
        }
        parts.push_back(text.substr(from, to - from));
        from = to;
    }
    return parts;
}

bool SendAll(const std::string& path, const std::string& bytes) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    bool sent = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    for (std::size_t at = 0; sent && at < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (wrote <= 0) sent = false;
        at += wrote > 0 ? static_cast<std::size_t>(wrote) : 0;
    }
    ::close(fd);
    return sent;
}

int Listen(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream whole;
    whole << in.rdbuf();
    std::size_t n = 0;
    const std::vector<std::string> parts = SplitLines(whole.str(), n);
    auto& buffer = host::EventBuffer::Instance();

    // The file, read as --events reads it, into the buffer.
    ResetBuffer();
    Clock::time_point from = Clock::now();
    buffer.ReportAll(app::EventsFileReader::ReadBatch(file));
    const double fileSeconds = Seconds(from, Clock::now());
    const std::size_t fromFile = buffer.Size();

    // The same lines from 8 programs at once over the socket, until the last is in the buffer.
    ResetBuffer();
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("nelvara-bench-" + std::to_string(::getpid()) + ".sock"))
                                 .string();
    double listenSeconds = 0;
    std::size_t fromSocket = 0;
    {
        app::ListenSocket listen(path);
        listen.Start();
        std::atomic<int> failed{0};
        StartLine start(kThreads + 1);
        std::vector<std::thread> programs;
        for (const std::string& part : parts) {
            programs.emplace_back([&, part] {
                start.Arrive();
                if (!SendAll(path, part)) failed.fetch_add(1);
            });
        }
        start.Arrive();
        from = Clock::now();
        // Looked at every 50 us: often enough for the figure, seldom enough to leave the lock be.
        while (buffer.Size() < n && failed.load() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        listenSeconds = Seconds(from, Clock::now());
        for (auto& program : programs) program.join();
        fromSocket = buffer.Size();
        if (failed.load() != 0) {
            std::fprintf(stderr, "%d programs could not send\n", failed.load());
            return 1;
        }
    }
    ResetBuffer();
    if (fromFile != n || fromSocket != n) {
        std::fprintf(stderr, "%zu lines: %zu events from the file, %zu from the socket\n", n,
                     fromFile, fromSocket);
        return 1;
    }
    std::printf(
        "{\"n\": %zu, \"programs\": %d, \"listen_s\": %.4f, \"file_s\": %.4f, \"ratio\": %.3f}\n",
        n, kThreads, listenSeconds, fileSeconds, listenSeconds / fileSeconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const host::Host benchHost;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--report=", 9) == 0)
            return Report(std::strtoull(argv[i] + 9, nullptr, 10));
        if (std::strncmp(argv[i], "--listen=", 9) == 0) return Listen(argv[i] + 9);
    }
    std::fprintf(stderr, "usage: plugin_bench --report=N | --listen=EVENTS-FILE\n");
    return 2;
}
