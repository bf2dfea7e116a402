#include "app/feed/EventsFileReader.h"

#include <algorithm>
#include <boost/date_time/posix_time/posix_time.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iterator>
#include <memory>
#include <span>
#include <thread>

#include "app/feed/BlockLineSplitter.h"
#include "app/feed/EventLineParser.h"
#include "app/feed/InputError.h"
#include "app/feed/QuickEventLineParser.h"
#include "host/core/PageFaults.h"
#include "host/core/UsableCores.h"
#include "host/events/EventBatch.h"

namespace app {
namespace {

constexpr std::string_view kUTF8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::size_t kBlock = BlockLineSplitter::kBlock;
constexpr std::size_t kPadding = QuickEventLineParser::kPadding;

// A fault of the whole file rather than of one line: no line of it is worth reading.
class WholeFileError : public InputError {
public:
    using InputError::InputError;
};

// The line feeds of [begin, end).
std::size_t CountLineFeeds(const char* begin, const char* end) noexcept {
    std::size_t feeds = 0;
    while (const void* feed = std::memchr(begin, '\n', static_cast<std::size_t>(end - begin))) {
        ++feeds;
        begin = static_cast<const char*>(feed) + 1;
    }
    return feeds;
}

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

// Takes the lines of one file in order: the checks of a line as written, then its event. Most
// lines are read by the quick parser; any other goes to EventLineParser, whose result or
// message stands. A lenient reader skips a malformed line and keeps its message.
class LineReader {
public:
    // The next line is line first + 1 of the file.
    explicit LineReader(const std::string& path, std::size_t first = 0, bool lenient = false)
        : name(EventsFileReader::DisplayName(path)), number(first), lenient(lenient) {}

    // As Add, but a lenient reader keeps a malformed line's message instead of throwing.
    void Take(std::string_view line) {
        if (!lenient) return Add(line);
        try {
            Add(line);
        } catch (const WholeFileError&) {
            throw;
        } catch (const InputError& e) {
            skipped.emplace_back(e.what());
        }
    }
    // The messages of the lines skipped since the last call, in file order.
    void TellSkipped(const EventsFileReader::SkipLine& skip) {
        for (const std::string& message : skipped) skip(message);
        skipped.clear();
    }

    // line comes without its line feed, followed in memory by kPadding readable bytes.
    void Add(std::string_view line) {
        ++number;
        ++taken;
        std::size_t skipped = 0;
        // Lines still to be counted lie before this one, so it is not the first.
        if (number == 1 && !uncountedFrom) {
            if (line.starts_with("\xFF\xFE") || line.starts_with("\xFE\xFF")) {
                throw WholeFileError(Where(1) +
                                     " UTF-16 text (it starts with a UTF-16 byte-order mark); "
                                     "events files are UTF-8");
            }
            // A byte-order mark, as some editors write at the start of UTF-8 files.
            if (line.starts_with(kUTF8ByteOrderMark)) skipped = kUTF8ByteOrderMark.size();
        }
        if (const void* nul = std::memchr(line.data(), '\0', line.size())) {
            Fail("a NUL byte, as in UTF-16 text; events files are UTF-8",
                 static_cast<std::size_t>(static_cast<const char*>(nul) - line.data()) + 1);
        }
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(" \t", skipped) == std::string_view::npos) return;
        const std::string_view body = line.substr(skipped);
        // One event's room is used line after line, so its texts are allocated once, not once
        // a line: the batch keeps a copy of each in its pool.
        ReportedEvent& reported = scratch;
        reported.event.type = 0;
        reported.event.time = boost::posix_time::ptime();
        reported.event.text.clear();
        reported.event.details.clear();
        reported.hasTime = false;
        if (!quick.TryParse(body, reported)) {
            try {
                reported = EventLineParser::Parse(body);
            } catch (const EventLineError& e) {
                Fail(e.Problem(), e.Column() ? e.Column() + skipped : 0);
            }
        }
        if (!reported.hasTime)
            reported.event.time = boost::posix_time::microsec_clock::local_time();
        events.Add(reported.event);
    }

    // The next line is line first + 1 of the file.
    void StartAt(std::size_t first) noexcept {
        number = first;
        uncountedFrom = uncountedTo = nullptr;
        taken = 0;
    }
    // The next line follows line first of the file and then the lines of [from, to), each
    // ending with its line feed; those are counted only when a message needs the number.
    void StartAfter(std::size_t first, const char* from, const char* to) noexcept {
        StartAt(first);
        uncountedFrom = from;
        uncountedTo = to;
    }
    // The lines taken since the start.
    std::size_t Taken() const noexcept { return taken; }
    host::EventBatch& Events() noexcept { return events; }
    void Reserve(std::size_t count) { events.Reserve(count); }

private:
    std::string Where(std::size_t column) {
        if (uncountedFrom) {
            number += CountLineFeeds(uncountedFrom, uncountedTo);
            uncountedFrom = uncountedTo = nullptr;
        }
        return name + ":" + std::to_string(number) + ":" +
               (column ? std::to_string(column) + ":" : std::string());
    }
    [[noreturn]] void Fail(const std::string& problem, std::size_t column) {
        throw InputError(Where(column) + " " + problem);
    }

    std::string name;
    std::size_t number;
    const char* uncountedFrom = nullptr;
    const char* uncountedTo = nullptr;
    std::size_t taken = 0;
    bool lenient;
    std::vector<std::string> skipped;
    host::EventBatch events;
    ReportedEvent scratch;
    QuickEventLineParser quick;
};

// One thread a core the process may use but the reading thread's, which is busy most of the time
// reading blocks and filling the batch, up to eight (two on two cores, where one would parse
// nothing while the next block is read); NELVARA_READER_THREADS (1 to 64) sets another number,
// so that what depends on it can be tried on any machine.
unsigned ReaderThreads() {
    constexpr unsigned kMostCores = 8;
    constexpr unsigned kMostAsked = 64;
    if (const char* asked = std::getenv("NELVARA_READER_THREADS")) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(asked, &end, 10);
        if (end != asked && *end == '\0' && n >= 1 && n <= kMostAsked) return unsigned(n);
    }
    const auto cores = std::max(static_cast<unsigned>(host::UsableCores()), 1u);
    return std::min(cores <= 2 ? cores : cores - 1, kMostCores);
}

// The lines of one block, parsed by one or more threads: each takes a run of consecutive lines,
// found by the thread itself from its share of the block's bytes, and the runs are joined in
// file order, the first fault in file order raised (or, when lines are skipped, the skipped
// lines told in file order). A block's parse runs while the next block is read, and its events
// go into the file's batch while the next block is parsed: Start hands the lines over, Wait
// waits for them, and Deliver appends the events of the block waited for. Two sets of readers
// take turns, so that a block is parsed while the one before it is delivered. With one core, or
// few lines, the parse happens on the calling thread within Start.
class BlockParser {
public:
    // The events go into events.
    BlockParser(const std::string& path, const EventsFileReader::SkipLine& skip,
                host::EventBatch& events)
        : path(path), skip(skip), events(events), threads(ReaderThreads()) {}
    BlockParser(const BlockParser&) = delete;
    BlockParser& operator=(const BlockParser&) = delete;
    // A parse still under way when the read fails is waited for, its outcome dropped.
    ~BlockParser() { Join(); }

    // Parses the lines of [begin, end), each ending with its line feed, and then tail: the
    // file's last line when it has no line feed, else empty. The bytes stay as they are until
    // Wait, and kPadding readable bytes follow tail. A block still being parsed is waited for
    // first, its events left waiting for Deliver.
    void Start(const char* begin, const char* end, std::string_view tail) {
        Wait();
        // The set not holding the block that waits for its delivery.
        Set& set = sets[waiting == &sets[0] ? 1 : 0];
        const auto bytes = static_cast<std::size_t>(end - begin);
        set.runs =
            std::clamp<std::size_t>((bytes + tail.size()) / kLeastBytesPerThread, 1, threads);
        // Each run's reader stays for the whole file, so that its texts fill its pool's large
        // chunks from one block to the next instead of starting small ones in every block.
        while (set.readers.size() < set.runs) {
            set.readers.push_back(std::make_unique<LineReader>(path, 0, static_cast<bool>(skip)));
        }
        set.faults.assign(set.runs, nullptr);
        // A run starts at the first line that starts in its share of the bytes, or just after.
        set.cuts.assign(set.runs + 1, end);
        set.cuts[0] = begin;
        for (std::size_t r = 1; r < set.runs; ++r) {
            const char* share = begin + bytes * r / set.runs;
            if (share == begin) {
                set.cuts[r] = begin;
                continue;
            }
            const auto* feed = static_cast<const char*>(
                std::memchr(share - 1, '\n', static_cast<std::size_t>(end - share + 1)));
            set.cuts[r] = feed + 1;
        }
        set.first = lines;
        set.tail = tail;
        running = &set;
        const auto run = [&set](std::size_t r) {
            LineReader& reader = *set.readers[r];
            try {
                if (r == 0)
                    reader.StartAt(set.first);
                else
                    reader.StartAfter(set.first, set.cuts[0], set.cuts[r]);
                for (const char* line = set.cuts[r]; line != set.cuts[r + 1];) {
                    const auto* feed = static_cast<const char*>(
                        std::memchr(line, '\n', static_cast<std::size_t>(set.cuts[r + 1] - line)));
                    reader.Take({line, static_cast<std::size_t>(feed - line)});
                    line = feed + 1;
                }
                if (r + 1 == set.runs && !set.tail.empty()) reader.Take(set.tail);
            } catch (...) {
                set.faults[r] = std::current_exception();
            }
        };
        if (set.runs == 1) return run(0);
        workers.reserve(set.runs);
        for (std::size_t r = 0; r < set.runs; ++r) workers.emplace_back(run, r);
    }

    // Waits for the block started last, whose lines are then no longer looked at; its events
    // wait for Deliver. One still waiting from before is delivered first, in file order.
    void Wait() {
        if (!running) return;
        Join();
        for (std::size_t r = 0; r < running->runs; ++r) lines += running->readers[r]->Taken();
        Deliver();
        waiting = running;
        running = nullptr;
    }

    // Appends the events of the block waited for, in file order, after telling its skipped
    // lines or raising its first fault.
    void Deliver() {
        if (!waiting) return;
        Set& set = *waiting;
        waiting = nullptr;
        for (std::size_t r = 0; r < set.runs; ++r) {
            if (skip) set.readers[r]->TellSkipped(skip);
            if (set.faults[r]) std::rethrow_exception(set.faults[r]);
            events.AppendKeepingTexts(set.readers[r]->Events());
        }
    }

    // Waits for and delivers every block started: the lines before what the caller does next.
    void DeliverAll() {
        Wait();
        Deliver();
    }

    // The lines of the blocks waited for, and those counted besides.
    std::size_t Lines() const noexcept { return lines; }
    // Counts a line the caller passed over itself.
    void CountLine() noexcept { ++lines; }

    // Hands the events the texts their records point to; the last call, after DeliverAll.
    void Finish() {
        for (Set& set : sets) {
            for (auto& reader : set.readers) events.Append(std::move(reader->Events()));
        }
    }

private:
    static constexpr std::size_t kLeastBytesPerThread = std::size_t{512} << 10;

    struct Set {
        std::vector<std::unique_ptr<LineReader>> readers;
        std::size_t runs = 0;           // of the block it holds
        std::vector<const char*> cuts;  // where each run starts, and the block's lines end
        std::string_view tail;
        std::size_t first = 0;  // lines before the block
        std::vector<std::exception_ptr> faults;
    };

    void Join() noexcept {
        for (auto& worker : workers) worker.join();
        workers.clear();
    }

    std::string path;
    const EventsFileReader::SkipLine& skip;
    host::EventBatch& events;
    unsigned threads;
    Set sets[2];
    std::size_t lines = 0;
    Set* running = nullptr;  // the block being parsed
    Set* waiting = nullptr;  // a block parsed, its events not yet delivered
    std::vector<std::thread> workers;
};

// One block of the file as read, with room for the padding after it.
struct ReadBlock {
    std::unique_ptr<char[]> buffer;
    std::size_t capacity = 0;  // bytes of buffer, padding excluded

    // Room for at least bytes, keeping the first kept bytes. A block's room takes a carried
    // line of up to a sixteenth of a block besides, so that the usual short line carried into it
    // does not make it take a fresh buffer, whose pages all fault in anew, block after block.
    void Grow(std::size_t bytes, std::size_t kept) {
        if (capacity >= bytes) return;
        bytes = std::max(bytes, kBlock + kBlock / 16);
        std::unique_ptr<char[]> larger(new char[bytes + kPadding]);
        if (kept) std::memcpy(larger.get(), buffer.get(), kept);
        buffer = std::move(larger);
        capacity = bytes;
    }
};

// A block as read: its complete lines, each ending with its line feed, run from lines to
// unfinished, where the line still unfinished at its end starts.
struct BlockRead {
    const char* lines = nullptr;
    const char* unfinished = nullptr;
    const char* end = nullptr;
    bool last = false;  // the input ended within it
    bool failed = false;
    int error = 0;
};

// A file (or standard input), block by block, each block's lines parsed while the next block is
// read into a second buffer; a line that runs past a block is carried into the next. A line
// longer than the longest is named and skipped (or fails a strict read) once it has grown past
// that length, and the rest of it is passed over up to its line feed, so that no more than the
// longest line is ever held. Whatever the read finds is raised or told only after the lines
// before it have been, so that faults come in file order. A file's next block is read on a
// thread of its own while the one before goes into the batch; a stream's, whose read may wait
// for its writer as long as it likes, on this thread after that.
host::EventBatch ReadFile(std::FILE* file, const std::string& path, bool isFile,
                          EventsFileReader::Position* stop,
                          const EventsFileReader::SkipLine& skip) {
    constexpr std::size_t kLongestLine = EventsFileReader::kLongestLine;
    std::uint64_t total = 0;  // bytes read
    host::EventBatch events;
    // Ends before the batch can go.
    std::jthread faulting;
    ReadBlock blocks[2];
    // After the blocks, so that a parse under way when something throws ends before they go.
    BlockParser parser(path, skip, events);
    std::size_t current = 0;
    const char* carried = nullptr;  // the unfinished line at the end of the other block
    std::size_t held = 0;           // its bytes
    bool overlong = false;          // the rest of a line too long to read is being passed over
    bool estimated = false;
    const auto read = [&](ReadBlock& block) {
        const std::size_t want = BlockLineSplitter::Want(held, overlong);
        // A line that outgrew a block may be a long one: room for the longest at once saves
        // copying it again and again as it grows.
        const bool same = carried == block.buffer.get();
        if (block.capacity < held + want)
            block.Grow(held > kBlock ? kLongestLine + 1 : held + want, same ? held : 0);
        if (held && !same) std::memcpy(block.buffer.get(), carried, held);
        const std::size_t got = std::fread(block.buffer.get() + held, 1, want, file);
        total += got;
        BlockRead r;
        r.failed = std::ferror(file);
        r.error = errno;
        char* const end = block.buffer.get() + held + got;
        std::memset(end, 0, kPadding);
        r.end = r.lines = r.unfinished = end;
        if (!r.failed) {
            std::size_t first = 0;
            r.unfinished =
                block.buffer.get() +
                BlockLineSplitter::Lines(block.buffer.get(), held, held + got, overlong, first);
            r.lines = block.buffer.get() + first;
        }
        r.last = got < want;
        return r;
    };
    BlockRead r = read(blocks[current]);
    for (;;) {
        ReadBlock& block = blocks[current];
        const auto rest = static_cast<std::size_t>(r.end - r.unfinished);
        std::string_view tail;
        if (!r.failed && r.last && rest && rest <= kLongestLine) tail = {r.unfinished, rest};
        // The lines before this block come first; the other block's are no longer looked at.
        parser.Wait();
        if (r.failed) {
            parser.DeliverAll();
            throw InputError(EventsFileReader::DisplayName(path) + ": read error after line " +
                             std::to_string(parser.Lines()) + ": " + std::strerror(r.error));
        }
        if (!estimated && (r.unfinished > r.lines || !tail.empty())) {
            // Room for the events the file holds at the first block's bytes per line, so that
            // the vector does not grow by copying.
            estimated = true;
            std::error_code ec;
            const auto bytes = std::filesystem::file_size(path, ec);
            const std::size_t perLine = static_cast<std::size_t>(r.end - block.buffer.get()) /
                                        (CountLineFeeds(r.lines, r.unfinished) + !tail.empty());
            if (!ec && perLine) {
                events.Reserve(static_cast<std::size_t>(bytes) / perLine * 21 / 20);
                // Every page of a large reserve would fault in on this thread as the records
                // come; another thread takes the faults while this one reads on.
                if (const std::span room = events.SpareRoom(); room.size() >= kBlock)
                    faulting = std::jthread(host::FaultInPages, room.data(), room.size());
            }
        }
        parser.Start(r.lines, r.unfinished, tail);
        carried = r.unfinished;
        held = rest;
        if (held > kLongestLine) {
            parser.DeliverAll();
            parser.CountLine();
            const std::string message = EventsFileReader::TooLongLine(path, parser.Lines());
            if (!skip) throw InputError(message);
            skip(message);
            held = 0;
            overlong = !r.last;
        }
        if (r.last) {
            parser.DeliverAll();
            parser.Finish();
            if (stop) *stop = {total, parser.Lines()};
            return events;
        }
        // A line carried past a block as long as the longest stays in its own buffer, which is
        // read on into; any other goes to the start of the other block's.
        if (held > kBlock) {
            parser.Wait();
            std::memmove(block.buffer.get(), carried, held);
            carried = block.buffer.get();
        } else {
            current ^= 1;
        }
        if (!isFile) {
            // The block before goes into the batch while this one is parsed.
            parser.Deliver();
            r = read(blocks[current]);
            continue;
        }
        // Joined before anything that throws here leaves the loop.
        const std::jthread reading([&] { r = read(blocks[current]); });
        parser.Deliver();
    }
}

}  // namespace

std::string EventsFileReader::DisplayName(const std::string& path) {
    return path == "-" ? std::string("<stdin>") : path;
}

std::string EventsFileReader::TooLongLine(const std::string& path, std::size_t number) {
    return DisplayName(path) + ":" + std::to_string(number) + ": line longer than " +
           std::to_string(kLongestLine) + " bytes";
}

host::EventBatch EventsFileReader::ReadLines(const std::string& path, std::size_t first,
                                             const std::vector<std::string_view>& lines,
                                             const std::function<void(const InputError&)>& skip) {
    LineReader reader(path, first);
    reader.Reserve(lines.size());
    for (const std::string_view line : lines) {
        try {
            reader.Add(line);
        } catch (const InputError& e) {
            skip(e);
        }
    }
    return std::move(reader.Events());
}

std::vector<SDKErrors::Event> EventsFileReader::Read(const std::string& path, Position* end,
                                                     const SkipLine& skip) {
    return ReadBatch(path, end, skip).ToEvents();
}

host::EventBatch EventsFileReader::ReadBatch(const std::string& path, Position* end,
                                             const SkipLine& skip) {
    if (path == "-") return ReadFile(stdin, path, false, end, skip);
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        throw InputError(path + ": cannot read the events file: it is a directory");
    }
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) throw InputError(path + ": cannot read the events file: " + std::strerror(errno));
    return ReadFile(file.get(), path, std::filesystem::is_regular_file(path, ec), end, skip);
}

}  // namespace app
