// The Events panel at up to a million events, driven as the host drives it: announcements
// delivered, frames laid out and painted, pages scrolled, commands sent. Each path is timed
// beside two limits measured in the same process: a memcpy of the records alone, and a copy of
// every byte a copy of the buffer must write. bench/run turns the figures into ratios.
//
// Modes besides the benchmarks (each prints one JSON object):
//   --memory=N          peak resident bytes the panel adds above the buffer's own, per event
//   --callgrind-rebuild=N  one rebuild at N inside nelvara_bench_rebuild, for callgrind
//   --callgrind-clear-all=N  one "Clear All" at N inside nelvara_bench_clear_all
//   --callgrind-floor-rebuild=N  the floor's rebuild at N inside nelvara_bench_floor_rebuild
//   --write-events=N PATH  writes the bench's N events to PATH as an events file for the host
//                          program, and prints the bytes of their records and strings per event
//   --live-scroll=N     the window's live loop with its holding rules, simulated plug-ins
//                       reporting 2000 events a second from 4 threads, the wheel stepping 60
//                       times a second in bursts of 1 s with 1 s pauses: the 95th percentile
//                       of the time from a step to its finished paint, waiting for a pump under
//                       way included, rebuilds a second and their share of the time, beside one
//                       rebuild plus its paint measured before the reports start
//   --live-delivery=N   the same loop with no input and the list at its end: the 95th
//                       percentile of the time from a report to the finished paint of the pump
//                       that delivered it
//
// --sizes=N,N,...  sets the sizes the benchmarks run at (10^3 to 10^6 by default), e.g.
// --sizes=1000,10000000 --benchmark_filter='^scroll-paint/' for a page at ten million.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/feed/LivePlugins.h"
#include "app/platform/LoopWaiter.h"
#include "app/session/DeliveryPacer.h"
#include "host/core/Allocator.h"
#include "host/core/CallLog.h"
#include "host/core/Environment.h"
#include "host/core/Host.h"
#include "host/draw/Renderer.h"
#include "host/draw/SupplierInterface.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/Stations.h"
#include "host/messaging/UIQueue.h"
#include "host/toolkit/TreeProbe.h"
#include "host/toolkit/UI_ControlView.h"
#include "host/toolkit/UI_MultiColumnTree.h"
#include "host/ui/Command.h"
#include "host/ui/WorkspaceFrame.h"
#include "panel/EventsCommands.h"
#include "panel/EventsView.h"
#include "tests/panel/EventsViewTestHelper.h"
#include "tests/support/TreeInput.h"

namespace {

using Clock = std::chrono::steady_clock;
using Nelvara::EventsView;

constexpr int kFrameWidth = 900;
constexpr int kFrameHeight = 480;
constexpr int kFilterEdition = 13;
constexpr std::size_t kBurstBase = 100000;
constexpr std::size_t kBurstReports = 1000;
constexpr std::size_t kSizes[] = {1000, 10000, 100000, 1000000};

// Popup items, top to bottom: Show all, Information, Warning, Error.
constexpr std::size_t kShowAll = 0;
constexpr std::size_t kShowErrors = 3;

double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Plain Latin words, so texts are the kind the width pass sees most.
UString MakeText(std::uint32_t& seed, std::size_t length) {
    static const char* const kWords[] = {"render",  "frame",  "missing", "codec", "plug-in",
                                         "timeout", "buffer", "audio",   "clip",  "export",
                                         "could",   "not",    "open",    "track", "effect",
                                         "sample",  "rate",   "failed",  "layer", "cache"};
    std::string text;
    while (text.size() < length) {
        seed = seed * 1664525u + 1013904223u;
        if (!text.empty()) text += ' ';
        text += kWords[(seed >> 16) % std::size(kWords)];
    }
    text.resize(length);
    return host::FromUTF8(text);
}

// Texts of about 40 and about 120 units, details on every third event, the three severities and
// now and then a code that has none.
std::vector<SDKErrors::Event> MakeEvents(std::size_t n) {
    std::vector<SDKErrors::Event> events(n);
    std::uint32_t seed = 12345;
    const boost::posix_time::ptime start(boost::gregorian::date(2024, 3, 1));
    for (std::size_t i = 0; i < n; ++i) {
        SDKErrors::Event& e = events[i];
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t pick = (seed >> 8) % 20;
        e.type = pick == 0 ? 0 : pick == 1 ? 7 : static_cast<int>(1 + pick % 3);
        e.hostValue = i;
        e.time = start + boost::posix_time::seconds(static_cast<long>(i));
        e.text = MakeText(seed, i % 2 ? 36 + (seed >> 4) % 9 : 112 + (seed >> 4) % 17);
        if (i % 3 == 0) e.details = MakeText(seed, 60);
        e.hostFlag = i % 5 == 0;
    }
    return events;
}

// The template events for n, made once per size.
const std::vector<SDKErrors::Event>& EventsFor(std::size_t n) {
    static std::size_t madeFor = 0;
    static std::vector<SDKErrors::Event> events;
    if (madeFor != n || events.size() != n) {
        events = MakeEvents(n);
        madeFor = n;
    }
    return events;
}

std::size_t StringBytes(const UString& s) {
    // What a copy writes: the units and their terminator, unless they fit in the string itself.
    const UString empty;
    return s.capacity() > empty.capacity() ? (s.size() + 1) * sizeof(char16_t) : 0;
}

// Records plus the contents of their heap strings: what any copy of the buffer must write.
std::size_t CopyBytes(const std::vector<SDKErrors::Event>& events) {
    std::size_t bytes = events.size() * sizeof(SDKErrors::Event);
    for (const auto& e : events) bytes += StringBytes(e.text) + StringBytes(e.details);
    return bytes;
}

// The host's announcement of a buffer change, delivered as the UI queue delivers it.
void DeliverAnnouncement() {
    const auto message = SDKErrors::SDKEventBufferChanged::Announcement();
    host::Stations::Instance().Broadcast(ImmutableString::CreateStatic(host::kEventSuiteStation),
                                         message);
}

// The panel in a frame of the filter edition, made once for the process.
class Panel {
public:
    Panel() : frame(kFrameWidth, kFrameHeight) {
        host::SetApplicationType(kFilterEdition);
        view = new EventsView(nullptr, "events");
        view->Create(u"bench", u"Events", &frame, true);
        host::UIQueue::Instance().Pump();
        frame.LayoutAndPaint();
        tree = host::TreeProbe::FindTree(frame.RootNode().get());
        if (!tree) {
            std::fprintf(stderr, "the panel shows no tree\n");
            std::exit(1);
        }
    }
    ~Panel() {
        view->Destroy();
        delete view;
        host::EventBuffer::Instance().Clear();
        host::UIQueue::Instance().Pump();
    }

    static Panel& Get() {
        static Panel panel;
        return panel;
    }

    // The host's buffer holds exactly the n template events, the list shows them all and the
    // columns are sized.
    void Hold(std::size_t n) {
        ChooseFilter(kShowAll);
        if (held != n || host::EventBuffer::Instance().Size() != n) {
            auto& buffer = host::EventBuffer::Instance();
            buffer.Clear();
            // Past the default sizes the template is not kept: at ten million it alone would
            // hold 3 GB beside the buffer and the list.
            buffer.ReportAll(n > kSizes[std::size(kSizes) - 1] ? MakeEvents(n) : EventsFor(n));
            host::UIQueue::Instance().Pump();
            held = n;
        }
        frame.LayoutAndPaint();
    }
    void Forget() { held = 0; }

    void ChooseFilter(std::size_t item) {
        Nelvara::EventsViewTestHelper(*view).FilterPopup().ChooseItem(item);
    }
    std::size_t PageRows() const {
        return static_cast<std::size_t>(host::TreeProbe::Viewport(*tree).Height() /
                                        tree->GetRowHeight());
    }

    WorkspaceFrame frame;
    EventsView* view = nullptr;
    UI_MultiColumnTree* tree = nullptr;
    std::size_t held = 0;
};

// Source and destination for the limits, every page touched before timing.
struct CopyBuffers {
    std::vector<unsigned char> from;
    std::vector<unsigned char> to;
    explicit CopyBuffers(std::size_t bytes) : from(bytes, 1), to(bytes, 2) {}
};

void Finish(benchmark::State& state, std::size_t n) {
    state.counters["n"] = static_cast<double>(n);
}

void Limit(benchmark::State& state, std::size_t n) {
    CopyBuffers buffers(n * sizeof(SDKErrors::Event));
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::memcpy(buffers.to.data(), buffers.from.data(), buffers.to.size());
        benchmark::ClobberMemory();
        state.SetIterationTime(Seconds(t0, Clock::now()));
    }
    Finish(state, n);
}

void LimitAllBytes(benchmark::State& state, std::size_t n) {
    CopyBuffers buffers(CopyBytes(EventsFor(n)));
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::memcpy(buffers.to.data(), buffers.from.data(), buffers.to.size());
        benchmark::ClobberMemory();
        state.SetIterationTime(Seconds(t0, Clock::now()));
    }
    state.counters["bytes_per_event"] = static_cast<double>(buffers.to.size()) / n;
    Finish(state, n);
}

void Rebuild(benchmark::State& state, std::size_t n, std::size_t filterItem) {
    Panel& panel = Panel::Get();
    panel.Hold(n);
    panel.ChooseFilter(filterItem);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        DeliverAnnouncement();
        state.SetIterationTime(Seconds(t0, Clock::now()));
    }
    panel.ChooseFilter(kShowAll);
    Finish(state, n);
}

// The frame's paint as the host program shows it: its drawing commands turned into pixels.
void Paint(Panel& panel, bool toPixels) {
    const Inkvane& context = panel.frame.LayoutAndPaint();
    if (!toPixels) return;
    const host::Image image = host::RenderToImage(context, kFrameWidth, kFrameHeight);
    benchmark::DoNotOptimize(image.pixels.data());
}

// A rebuild, then the paint that sizes the columns and fills the rows in view.
void FirstPaint(benchmark::State& state, std::size_t n, bool toPixels) {
    Panel& panel = Panel::Get();
    panel.Hold(n);
    for (auto _ : state) {
        DeliverAnnouncement();
        const auto t0 = Clock::now();
        Paint(panel, toPixels);
        state.SetIterationTime(Seconds(t0, Clock::now()));
    }
    Finish(state, n);
}

// One page down (or up, at the ends) and the paint that shows it.
void ScrollPaint(benchmark::State& state, std::size_t n, bool toPixels) {
    Panel& panel = Panel::Get();
    panel.Hold(n);
    const long page = static_cast<long>(panel.PageRows());
    long step = page;
    for (auto _ : state) {
        const std::size_t top = host::TreeProbe::TopRow(*panel.tree);
        if (top + 2 * page >= n) step = -page;
        if (top < static_cast<std::size_t>(page)) step = page;
        const auto t0 = Clock::now();
        tree_input::ScrollBy(*panel.tree, step);
        Paint(panel, toPixels);
        state.SetIterationTime(Seconds(t0, Clock::now()));
    }
    Finish(state, n);
}

// "Clear All" until the list is consistent again, its announcement pumped.
void ClearAll(benchmark::State& state, std::size_t n) {
    Panel& panel = Panel::Get();
    for (auto _ : state) {
        panel.Hold(n);
        const auto t0 = Clock::now();
        panel.view->ObeyCommand(Command(Nelvara::kEventsClearAllCommand));
        host::UIQueue::Instance().Pump();
        state.SetIterationTime(Seconds(t0, Clock::now()));
        panel.Forget();
    }
    Finish(state, n);
}

// The user picks the next filter item each time: all, information, warning, error, all...
void FilterChange(benchmark::State& state, std::size_t n) {
    Panel& panel = Panel::Get();
    panel.Hold(n);
    std::size_t item = kShowAll;
    for (auto _ : state) {
        item = (item + 1) % 4;
        const auto t0 = Clock::now();
        panel.ChooseFilter(item);
        state.SetIterationTime(Seconds(t0, Clock::now()));
    }
    panel.ChooseFilter(kShowAll);
    Finish(state, n);
}

// A thousand reports between two pumps share one rebuild.
void Burst(benchmark::State& state) {
    Panel& panel = Panel::Get();
    const auto& extra = EventsFor(kBurstReports);
    std::vector<SDKErrors::Event> reports(extra.begin(), extra.end());
    for (auto _ : state) {
        panel.Hold(kBurstBase);
        const auto t0 = Clock::now();
        for (const auto& e : reports) host::EventBuffer::Instance().Report(e);
        host::UIQueue::Instance().Pump();
        state.SetIterationTime(Seconds(t0, Clock::now()));
        panel.Forget();
    }
    Finish(state, kBurstBase);
}

// The floors: what the list's own containers cost with no host code at all. The list keeps its
// own copy of the buffer, a vector of the records with their texts, and a map from each of its
// rows, a counted pointer, to the index of its event, ordered by address; a rebuild empties both
// and fills them again, "Clear All" empties them, and the width pass reads every record's text.
// Here that is done with the same containers and the same events, the texts copied from plain
// strings, the rows as small counted objects that are never freed, and the width a sum of a
// table's advances in a plain loop: no host call, no tree, no allocation for a row.
struct FloorRow {
    mutable std::uint32_t count = 0;
    friend void intrusive_ptr_add_ref(const FloorRow* row) noexcept { ++row->count; }
    friend void intrusive_ptr_release(const FloorRow* row) noexcept { --row->count; }
};

class Floor {
public:
    explicit Floor(std::size_t n) : source(EventsFor(n)), rows(n) {
        advances.fill(7 * 1024);
        Fill();
    }

    void Empty() {
        copy.clear();
        index.clear();
    }
    // With a type, only its events have rows, as under the filter.
    void Fill(int type = 0) {
        for (const auto& e : source) copy.push_back(e);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (type == 0 || copy[i].type == type)
                index.emplace_hint(index.end(), boost::intrusive_ptr<FloorRow>(&rows[i]), i);
        }
    }
    // The same pass through the host's font, as the list makes it.
    float WidestText(const FontInterface& font) const {
        float widest = 0;
        for (const auto& e : copy) widest = std::max(widest, font.MeasureText(e.text));
        return widest;
    }
    std::int64_t WidestText() const {
        std::int64_t widest = 0;
        for (const auto& e : copy) {
            std::int64_t units = 0;
            for (const char16_t c : e.text) units += advances[c];
            widest = std::max(widest, units);
        }
        return widest;
    }

private:
    std::vector<SDKErrors::Event> source;
    std::vector<FloorRow> rows;
    std::vector<SDKErrors::Event> copy;
    std::map<boost::intrusive_ptr<FloorRow>, std::size_t, std::less<boost::intrusive_ptr<FloorRow>>,
             host::HostAllocator<std::pair<const boost::intrusive_ptr<FloorRow>, std::size_t>>>
        index;
    std::array<std::int32_t, 0x10000> advances;
};

void FloorRebuild(benchmark::State& state, std::size_t n) {
    Floor floor(n);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        floor.Empty();
        floor.Fill();
        state.SetIterationTime(Seconds(t0, Clock::now()));
    }
    Finish(state, n);
}

void FloorClearAll(benchmark::State& state, std::size_t n) {
    Floor floor(n);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        floor.Empty();
        state.SetIterationTime(Seconds(t0, Clock::now()));
        floor.Fill();
    }
    Finish(state, n);
}

// The filter items in the order FilterChange picks them: all, information, warning, error.
void FloorFilterChange(benchmark::State& state, std::size_t n) {
    Floor floor(n);
    int item = 0;
    for (auto _ : state) {
        item = (item + 1) % 4;
        const auto t0 = Clock::now();
        floor.Empty();
        floor.Fill(item);
        state.SetIterationTime(Seconds(t0, Clock::now()));
    }
    Finish(state, n);
}

void FloorWidthScan(benchmark::State& state, std::size_t n) {
    Floor floor(n);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(floor.WidestText());
        state.SetIterationTime(Seconds(t0, Clock::now()));
    }
    Finish(state, n);
}

void WidthScan(benchmark::State& state, std::size_t n) {
    Floor floor(n);
    const auto font = host::DrawSupplier::Default()->MakeFont(GetFontName(0), kFontStyleNormal,
                                                              UI_ControlView::DefaultTextSize());
    floor.WidestText(*font);  // every character measured once
    for (auto _ : state) {
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(floor.WidestText(*font));
        state.SetIterationTime(Seconds(t0, Clock::now()));
    }
    Finish(state, n);
}

void Register(const std::string& name, std::size_t n, void (*fn)(benchmark::State&, std::size_t)) {
    benchmark::RegisterBenchmark((name + "/" + std::to_string(n)).c_str(), fn, n)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
}

void RegisterAll(const std::vector<std::size_t>& sizes, std::size_t maxN) {
    for (const std::size_t n : sizes) {
        if (n > maxN) break;
        Register("limit", n, Limit);
        Register("limit-all-bytes", n, LimitAllBytes);
        Register("rebuild", n, [](benchmark::State& s, std::size_t n) { Rebuild(s, n, kShowAll); });
        Register("rebuild-filtered", n,
                 [](benchmark::State& s, std::size_t n) { Rebuild(s, n, kShowErrors); });
        Register("first-paint", n,
                 [](benchmark::State& s, std::size_t n) { FirstPaint(s, n, true); });
        Register("first-paint-commands", n,
                 [](benchmark::State& s, std::size_t n) { FirstPaint(s, n, false); });
        Register("scroll-paint", n,
                 [](benchmark::State& s, std::size_t n) { ScrollPaint(s, n, true); });
        Register("scroll-paint-commands", n,
                 [](benchmark::State& s, std::size_t n) { ScrollPaint(s, n, false); });
        Register("clear-all", n, ClearAll);
        Register("filter-change", n, FilterChange);
        Register("floor-rebuild", n, FloorRebuild);
        Register("floor-clear-all", n, FloorClearAll);
        Register("floor-filter-change", n, FloorFilterChange);
        Register("floor-width-scan", n, FloorWidthScan);
        Register("width-scan", n, WidthScan);
        if (n == kBurstBase)
            benchmark::RegisterBenchmark("burst/100000", Burst)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        // The limits again, so a change of the machine's pace during the paths shows.
        Register("limit-after", n, Limit);
    }
}

long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::size_t length = std::strlen(field);
    while (std::getline(status, line)) {
        if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length);
    }
    return -1;
}

// The panel is made and painted on an empty buffer first, so fonts and the toolkit are part of
// the baseline; then the buffer is filled, the peak is reset, and the rebuild and first paint run.
int MeasureMemory(std::size_t n) {
    Panel& panel = Panel::Get();
    std::vector<SDKErrors::Event> events = MakeEvents(n);
    const std::size_t bytes = CopyBytes(events);
    host::EventBuffer::Instance().ReportAll(std::move(events));
    const long baseline = StatusKilobytes("VmRSS:");
    {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
    }
    host::UIQueue::Instance().Pump();
    panel.frame.LayoutAndPaint();
    const long peak = StatusKilobytes("VmHWM:");
    const double perEvent = (peak - baseline) * 1024.0 / static_cast<double>(n);
    std::printf(
        "{\"n\": %zu, \"bytes_per_event\": %.1f, \"record_and_strings\": %.1f, "
        "\"baseline_kb\": %ld, \"peak_kb\": %ld}\n",
        n, perEvent, static_cast<double>(bytes) / static_cast<double>(n), baseline, peak);
    return 0;
}

}  // namespace

// Callgrind counts from here only (--toggle-collect=nelvara_bench_rebuild).
extern "C" __attribute__((noinline)) void nelvara_bench_rebuild() {
    DeliverAnnouncement();
}

// And from here, for "Clear All" (--toggle-collect=nelvara_bench_clear_all).
extern "C" __attribute__((noinline)) void nelvara_bench_clear_all(EventsView& view) {
    view.ObeyCommand(Command(Nelvara::kEventsClearAllCommand));
    host::UIQueue::Instance().Pump();
}

// And from here, for the floor's rebuild (--toggle-collect=nelvara_bench_floor_rebuild).
extern "C" __attribute__((noinline)) void nelvara_bench_floor_rebuild(Floor& floor) {
    floor.Empty();
    floor.Fill();
}

namespace {

int CallgrindFloorRebuild(std::size_t n) {
    Floor floor(n);
    nelvara_bench_floor_rebuild(floor);
    std::printf("{\"n\": %zu}\n", n);
    return 0;
}

int CallgrindClearAll(std::size_t n) {
    Panel& panel = Panel::Get();
    panel.Hold(n);
    nelvara_bench_clear_all(*panel.view);
    std::printf("{\"n\": %zu}\n", n);
    return 0;
}

int CallgrindRebuild(std::size_t n) {
    Panel& panel = Panel::Get();
    panel.Hold(n);
    nelvara_bench_rebuild();
    std::printf("{\"n\": %zu}\n", n);
    return 0;
}

std::size_t SizeArgument(const char* arg, const char* prefix) {
    return static_cast<std::size_t>(std::strtoull(arg + std::strlen(prefix), nullptr, 10));
}

// "1000,10000000": ascending sizes, each at least 1; anything else ends the run.
std::vector<std::size_t> SizesArgument(const char* list) {
    std::vector<std::size_t> sizes;
    const char* at = list;
    while (*at) {
        char* end = nullptr;
        const unsigned long long n = std::strtoull(at, &end, 10);
        if (end == at || n == 0 || (*end && *end != ',') || (!sizes.empty() && n <= sizes.back())) {
            std::fprintf(stderr, "--sizes takes ascending counts separated by commas: %s\n", list);
            std::exit(2);
        }
        sizes.push_back(static_cast<std::size_t>(n));
        at = *end ? end + 1 : end;
    }
    if (sizes.empty()) {
        std::fprintf(stderr, "--sizes takes at least one count\n");
        std::exit(2);
    }
    return sizes;
}

void AppendJsonString(std::string& out, const UString& text) {
    out += '"';
    for (const char c : host::ToUTF8(text)) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    out += '"';
}

// The bench's n events as an events file for the host program, one JSON object a line.
int WriteEvents(std::size_t n, const char* path) {
    const std::vector<SDKErrors::Event> events = MakeEvents(n);
    std::FILE* file = std::fopen(path, "wb");
    if (!file) {
        std::perror(path);
        return 1;
    }
    std::string line;
    std::size_t bytes = 0;
    for (const SDKErrors::Event& e : events) {
        line = "{\"type\": " + std::to_string(e.type) + ", \"time\": \"" +
               boost::posix_time::to_iso_extended_string(e.time) + "\", \"text\": ";
        AppendJsonString(line, e.text);
        if (!e.details.empty()) {
            line += ", \"details\": ";
            AppendJsonString(line, e.details);
        }
        line += "}\n";
        bytes += std::fwrite(line.data(), 1, line.size(), file);
    }
    if (std::fclose(file) != 0) {
        std::perror(path);
        return 1;
    }
    std::printf("{\"n\": %zu, \"file_bytes\": %zu, \"record_and_strings\": %.1f}\n", n, bytes,
                static_cast<double>(CopyBytes(events)) / static_cast<double>(n));
    return 0;
}

// The window's live loop over the panel, with its holding rules on and no row selected: input
// first (every wheel step that has arrived is handled and painted before a pump may start),
// then a pump when one is due, then sleep until the next step, the pump's time or a plug-in's
// post. With wheel, the wheel steps 60 times a second in bursts of a second with a second's
// pause between; each step's time is taken from when it was due to its finished paint, a
// pump under way included. Without wheel the list stays at its end and each reported event's
// time is taken from its report to the finished paint of the pump that delivered it.
int LiveLoop(std::size_t n, bool wheel) {
    constexpr double kSeconds = 8;
    constexpr auto kWheelInterval = std::chrono::microseconds(16667);
    constexpr auto kBurst = std::chrono::seconds(1);
    constexpr long kWheelRows = 3;
    Panel& panel = Panel::Get();
    panel.Hold(n);
    tree_input::ScrollToRow(*panel.tree, host::TreeProbe::RowCount(*panel.tree));
    Paint(panel, true);

    // One rebuild and the paint after it, before any report: the bound both figures are over.
    std::vector<double> pumps;
    for (int k = 0; k < 5; ++k) {
        const auto t0 = Clock::now();
        DeliverAnnouncement();
        Paint(panel, true);
        pumps.push_back(Seconds(t0, Clock::now()));
    }
    std::sort(pumps.begin(), pumps.end());
    const double rebuildAndPaint = pumps[pumps.size() / 2];

    // Each pump's start and length, in seconds from the start, with the rows it left and the
    // wall time its paint finished at (the clock the reports' times are on).
    struct Pumped {
        double start, length;
        std::size_t rows;
        boost::posix_time::ptime painted;
    };
    std::vector<Pumped> pumped;
    Clock::time_point start;
    app::DeliveryPacer pump([&] {
        const auto t0 = Clock::now();
        host::UIQueue::Instance().Pump();
        Paint(panel, true);
        pumped.push_back({Seconds(start, t0), Seconds(t0, Clock::now()),
                          host::TreeProbe::RowCount(*panel.tree),
                          boost::posix_time::microsec_clock::local_time()});
    });
    pump.HoldForTheUser([&] { return host::TreeProbe::HasSelection(*panel.tree); });
    app::LoopWaiter waiter;
    host::UIQueue::Instance().SetPostHook([&waiter] { waiter.Wake(); });
    std::vector<double> latencies;
    long step = kWheelRows;
    {
        app::LivePlugins plugins({2000, 4});
        start = Clock::now();
        const auto stop = start + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(kSeconds));
        auto nextStep = start;
        auto burstEnd = start + kBurst;
        while (Clock::now() < stop) {
            while (wheel && nextStep <= Clock::now()) {
                const std::size_t top = host::TreeProbe::TopRow(*panel.tree);
                const std::size_t rows = host::TreeProbe::RowCount(*panel.tree);
                if (top + 2 * panel.PageRows() >= rows) step = -kWheelRows;
                if (top < static_cast<std::size_t>(kWheelRows)) step = kWheelRows;
                tree_input::ScrollBy(*panel.tree, step);
                Paint(panel, true);
                latencies.push_back(Seconds(nextStep, Clock::now()));
                pump.NoteInput();
                nextStep += kWheelInterval;
                if (nextStep >= burstEnd) {
                    nextStep = burstEnd + kBurst;
                    burstEnd = nextStep + kBurst;
                }
            }
            pump.DeliverIfDue();
            auto wake = stop;
            if (wheel) wake = std::min(wake, nextStep);
            if (const auto due = pump.DueAt()) wake = std::min(wake, *due);
            waiter.Wait(std::nullopt, wake);
        }
        plugins.Stop();
    }
    host::UIQueue::Instance().SetPostHook(nullptr);
    if (!wheel) {
        // Every live event a pump delivered: from its report to the end of that pump's paint.
        const std::vector<SDKErrors::Event> events = host::EventBuffer::Instance().Snapshot();
        std::size_t k = 0;
        for (std::size_t i = n; i < events.size(); ++i) {
            while (k < pumped.size() && pumped[k].rows <= i) ++k;
            if (k == pumped.size()) break;
            latencies.push_back(
                static_cast<double>((pumped[k].painted - events[i].time).total_microseconds()) /
                1e6);
        }
    }
    std::sort(latencies.begin(), latencies.end());
    const double p95 = latencies.empty() ? 0 : latencies[latencies.size() * 95 / 100];
    // The share of the time spent pumping, over whole cycles: from the first pump's start to
    // the last one's.
    double busy = 0;
    for (std::size_t k = 0; k + 1 < pumped.size(); ++k) busy += pumped[k].length;
    const double cycles = pumped.size() > 1 ? pumped.back().start - pumped.front().start : 0;
    std::vector<double> lengths;
    for (const auto& p : pumped) lengths.push_back(p.length);
    std::sort(lengths.begin(), lengths.end());
    const double pumpLength = lengths.empty() ? 0 : lengths[lengths.size() / 2];
    std::printf(
        "{\"n\": %zu, \"samples\": %zu, \"p95_ms\": %.2f, \"pump_ms\": %.2f, "
        "\"rebuild_and_paint_ms\": %.2f, \"rebuilds_per_s\": %.2f, \"rebuild_share\": %.3f}\n",
        n, latencies.size(), p95 * 1e3, pumpLength * 1e3, rebuildAndPaint * 1e3,
        pumped.size() / kSeconds, cycles > 0 ? busy / cycles : 0.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Static, so that it outlives the bench's panel, itself a static made after it.
    static const host::Host benchHost;
    std::vector<std::size_t> sizes(std::begin(kSizes), std::end(kSizes));
    std::size_t maxN = static_cast<std::size_t>(-1);
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "--write-events=", 15) == 0 && i + 1 < argc)
            return WriteEvents(SizeArgument(arg, "--write-events="), argv[i + 1]);
        if (std::strncmp(arg, "--live-scroll=", 14) == 0)
            return LiveLoop(SizeArgument(arg, "--live-scroll="), true);
        if (std::strncmp(arg, "--live-delivery=", 16) == 0)
            return LiveLoop(SizeArgument(arg, "--live-delivery="), false);
        if (std::strncmp(arg, "--memory=", 9) == 0)
            return MeasureMemory(SizeArgument(arg, "--memory="));
        if (std::strncmp(arg, "--callgrind-rebuild=", 20) == 0)
            return CallgrindRebuild(SizeArgument(arg, "--callgrind-rebuild="));
        if (std::strncmp(arg, "--callgrind-floor-rebuild=", 26) == 0)
            return CallgrindFloorRebuild(SizeArgument(arg, "--callgrind-floor-rebuild="));
        if (std::strncmp(arg, "--callgrind-clear-all=", 22) == 0)
            return CallgrindClearAll(SizeArgument(arg, "--callgrind-clear-all="));
        if (std::strncmp(arg, "--sizes=", 8) == 0) {
            sizes = SizesArgument(arg + 8);
            continue;
        }
        if (std::strncmp(arg, "--max-n=", 8) == 0) {
            maxN = SizeArgument(arg, "--max-n=");
            continue;
        }
        rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    RegisterAll(sizes, maxN);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
