// The program with plug-ins and a listening socket, kept open until SIGTERM: every report in the
// exit dump, the order of start, stop, outputs and unload, and the socket's rules.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/plugin/ListenSocket.h"
#include "host/events/EventBuffer.h"
#include "host/messaging/UIQueue.h"
#include "tests/support/ProgramTestHelpers.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::Eventually;
using testsupport::ReadFile;

fs::path Bin() {
    const char* bin = std::getenv("NELVARA_BIN");
    return bin && *bin ? fs::path(bin) : fs::read_symlink("/proc/self/exe").parent_path();
}

fs::path Plugin(const std::string& name) {
    return Bin() / "plugins" / (name + NELVARA_PLUGIN_SUFFIX);
}

class PluginProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("nelvara-pp-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        ::setenv("NELVARA_TEST_PLUGIN_LOG", (dir / "log.txt").c_str(), 1);
        ::setenv("NELVARA_TEST_PLUGIN_DONE", (dir / "done.txt").c_str(), 1);
        ::setenv("NELVARA_TEST_PLUGIN_EXPECT", (dir / "exit.json").c_str(), 1);
        // A sanitizer build's leak checker keeps its report of suppressions to itself.
        const char* lsan = std::getenv("LSAN_OPTIONS");
        if (!lsan || std::string_view(lsan).find("print_suppressions=0") == std::string_view::npos)
            ::setenv("LSAN_OPTIONS",
                     (std::string("print_suppressions=0:") + (lsan ? lsan : "")).c_str(), 1);
    }
    void TearDown() override {
        for (const pid_t pid : children) {
            if (pid <= 0) continue;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        fs::remove_all(dir);
    }

    // The program with arguments, standard input from in (none: /dev/null), standard error
    // to err.
    pid_t Start(const std::vector<std::string>& arguments, const fs::path& in,
                const fs::path& err) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, in.empty() ? "/dev/null" : in.c_str(),
                                         O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        const std::string program = (Bin() / "nelvara-host").string();
        std::vector<std::string> words{program};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        EXPECT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // Never a signal to a process group, whatever failed.
        if (pid <= 0) throw std::runtime_error("cannot start " + program);
        children.push_back(pid);
        return pid;
    }
    static void Terminate(pid_t pid) {
        if (pid > 0) ::kill(pid, SIGTERM);
    }
    int Wait(pid_t pid) {
        int status = -1;
        if (pid <= 0) return -1;
        ::waitpid(pid, &status, 0);
        std::erase(children, pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The exit dump's rows, all delivered. Only those in view have their texts (ListenSocketTest
    // and PluginHostTest check the order of everything reported).
    std::size_t Rows() const {
        const json document = json::parse(ReadFile(dir / "exit.json"));
        EXPECT_EQ(document.at("heldEvents"), 0);
        return document.at("list").at("rows").size();
    }
    std::string Err(const std::string& name = "err.txt") const { return ReadFile(dir / name); }

    fs::path dir;
    std::vector<pid_t> children;
};

// Two plug-ins of 4 threads reporting 10,000 events each: all 80,000 rows are in the exit dump
// after SIGTERM, with what the plug-ins reported while stopping.
// They start in order, stop in reverse, and are unloaded after the outputs are written.
TEST_F(PluginProgramTest, EveryReportIsARowAfterSigterm) {
    ::setenv("NELVARA_TEST_PLUGIN_THREADS", "4", 1);
    ::setenv("NELVARA_TEST_PLUGIN_EVENTS", "10000", 1);
    const pid_t pid = Start(
        {"--plugin", Plugin("nelvara-test-plugin-a").string(), "--plugin",
         Plugin("nelvara-test-plugin-b").string(), "--dump-on-exit", (dir / "exit.json").string()},
        {}, dir / "err.txt");
    // Both plug-ins' threads make the same file; the test waits for one and then for the
    // counts it holds to be complete, through the rows.
    ASSERT_TRUE(Eventually([&] { return fs::exists(dir / "done.txt"); }, std::chrono::seconds(60)));
    Terminate(pid);
    ASSERT_EQ(Wait(pid), 0) << Err();
    EXPECT_EQ(Err(), "");
    EXPECT_EQ(Rows(), 80002u);
    EXPECT_EQ(ReadFile(dir / "log.txt"),
              "start a\nstart b\nstop b\nstop a\n"
              "unload b after the outputs\nunload a after the outputs\n");
}

// A run that ends because the standard input it follows has ended (the way a headless run ends
// on Windows, which has no SIGTERM) still delivers what the plug-in reports while stopping.
TEST_F(PluginProgramTest, EveryReportIsARowWhenFollowedInputEnds) {
    ::setenv("NELVARA_TEST_PLUGIN_THREADS", "4", 1);
    ::setenv("NELVARA_TEST_PLUGIN_EVENTS", "10000", 1);
    const fs::path in = dir / "in";
    ASSERT_EQ(::mkfifo(in.c_str(), 0600), 0);
    const std::vector<std::string> arguments{"--plugin",
                                             Plugin("nelvara-test-plugin-a").string(),
                                             "--events",
                                             "-",
                                             "--follow",
                                             "--dump-on-exit",
                                             (dir / "exit.json").string()};
    // The program opens the FIFO for reading as it starts, which waits for this end.
    pid_t pid = -1;
    std::thread starting([&] { pid = Start(arguments, in, dir / "err.txt"); });
    const int writer = ::open(in.c_str(), O_WRONLY | O_CLOEXEC);
    starting.join();
    ASSERT_GE(writer, 0);
    ASSERT_TRUE(Eventually([&] { return fs::exists(dir / "done.txt"); }, std::chrono::seconds(60)));
    ::close(writer);
    ASSERT_EQ(Wait(pid), 0) << Err();
    EXPECT_EQ(Err(), "");
    EXPECT_EQ(Rows(), 40001u);
}

// A plug-in that cannot start ends the program with one line, after the one started before it
// stopped; nothing is written.
TEST_F(PluginProgramTest, AFaultyPluginEndsTheProgram) {
    ::setenv("NELVARA_TEST_PLUGIN_THREADS", "0", 1);
    const std::string noStart = Plugin("nelvara-test-no-start-plugin").string();
    const pid_t pid = Start({"--plugin", Plugin("nelvara-test-plugin-a").string(), "--plugin",
                             noStart, "--dump-on-exit", (dir / "exit.json").string()},
                            {}, dir / "err.txt");
    EXPECT_EQ(Wait(pid), 1);
    EXPECT_EQ(Err(), "nelvara-host: --plugin " + noStart + ": it exports no NelvaraPluginStart\n");
    EXPECT_EQ(ReadFile(dir / "log.txt"), "start a\nstop a\nunload a before the outputs\n");
    EXPECT_FALSE(fs::exists(dir / "exit.json"));
}

std::string Line(int program, int k) {
    return R"({"type":)" + std::to_string(1 + k % 3) + R"(,"text":"p)" + std::to_string(program) +
           " " + std::to_string(k) + "\"}\n";
}

// Whether a program takes connections on socket: its file is there a moment before it does.
bool Listening(const fs::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// 32 programs sending 20,000 events each at once: 640,000 rows. A program sending garbage and
// one that ends mid-line are named and change nothing for the others; the socket is its owner's
// alone; a second listener on the path fails while the first goes on; and the socket is gone after.
TEST_F(PluginProgramTest, ManyProgramsSendAtOnce) {
    const fs::path socket = dir / "events.sock";
    const pid_t host =
        Start({"--listen", socket.string(), "--dump-on-exit", (dir / "exit.json").string()}, {},
              dir / "err.txt");
    ASSERT_TRUE(Eventually([&] { return Listening(socket); }));
    struct stat st {};
    ASSERT_EQ(::lstat(socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const pid_t second = Start({"--listen", socket.string()}, {}, dir / "second.txt");
    EXPECT_EQ(Wait(second), 1);
    EXPECT_EQ(Err("second.txt"),
              "nelvara-host: --listen " + socket.string() + ": another program listens there\n");

    constexpr int kPrograms = 32, kEach = 20000;
    std::vector<pid_t> senders;
    for (int p = 0; p < kPrograms; ++p) {
        const fs::path lines = dir / ("in" + std::to_string(p));
        std::ofstream out(lines, std::ios::binary);
        for (int k = 0; k < kEach; ++k) out << Line(p, k);
        out.close();
        senders.push_back(Start({"--send", socket.string()}, lines, dir / "send.txt"));
    }
    {
        std::ofstream(dir / "garbage", std::ios::binary) << "not json\n{\"text\":1}\n";
        std::ofstream(dir / "cut", std::ios::binary) << "{\"type\":1,\"text\":\"cut";
    }
    senders.push_back(Start({"--send", socket.string()}, dir / "garbage", dir / "send-g.txt"));
    for (const pid_t sender : senders) EXPECT_EQ(Wait(sender), 0);
    senders.clear();
    senders.push_back(Start({"--send", socket.string()}, dir / "cut", dir / "send-c.txt"));
    EXPECT_EQ(Wait(senders.back()), 0);
    // The cut line is named once the host has seen its connection close, which may come after
    // its sender has ended; a stop before that would name it as cut by the host instead.
    EXPECT_TRUE(Eventually([&] {
        return Err().find("the connection closed in the middle of a line") != std::string::npos;
    })) << Err();

    // Everything sent is read before the outputs, even what is still in the socket at the signal.
    Terminate(host);
    ASSERT_EQ(Wait(host), 0) << Err();
    EXPECT_FALSE(fs::exists(socket));
    EXPECT_EQ(Rows(), std::size_t{kPrograms} * kEach);
    const std::string err = Err();
    const std::string name = socket.string() + "#";
    EXPECT_NE(err.find(":1:2: malformed JSON"), std::string::npos) << err;
    EXPECT_NE(err.find(":2:2: field \"text\" must be a string"), std::string::npos) << err;
    EXPECT_NE(err.find(":1: the connection closed in the middle of a line; the line is dropped"),
              std::string::npos)
        << err;
    std::size_t lines = 0;
    for (std::size_t at = 0; (at = err.find("nelvara-host: " + name, at)) != std::string::npos;
         ++at) {
        ++lines;
    }
    EXPECT_EQ(lines, 3u) << err;
}

// A socket nobody listens on is replaced; anything else at the path, a symbolic link to a
// socket among them, is left as it is.
TEST_F(PluginProgramTest, OnlyAStaleSocketIsReplaced) {
    const fs::path stale = dir / "stale.sock";
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, stale.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(fd);  // never listened on: stale
    }
    fs::create_symlink(stale, dir / "link.sock");
    std::ofstream(dir / "file") << "keep";

    for (const char* name : {"link.sock", "file"}) {
        SCOPED_TRACE(name);
        const pid_t pid = Start({"--listen", (dir / name).string()}, {}, dir / "err.txt");
        EXPECT_EQ(Wait(pid), 1);
        EXPECT_EQ(Err(), "nelvara-host: --listen " + (dir / name).string() +
                             ": it exists and is not a socket; it is left as it is\n");
    }
    EXPECT_EQ(ReadFile(dir / "file"), "keep");
    EXPECT_TRUE(fs::is_symlink(dir / "link.sock"));

    const pid_t pid =
        Start({"--listen", stale.string(), "--dump-on-exit", (dir / "exit.json").string()}, {},
              dir / "err.txt");
    const fs::path in = dir / "in";
    std::ofstream(in) << Line(0, 0);
    ASSERT_TRUE(Eventually([&] {
        const pid_t sender = Start({"--send", stale.string()}, in, dir / "send.txt");
        return Wait(sender) == 0;
    }));
    Terminate(pid);
    EXPECT_EQ(Wait(pid), 0) << Err();
    EXPECT_EQ(Rows(), 1u);

    // With nothing there, --send says it cannot connect.
    const pid_t sender = Start({"--send", stale.string()}, in, dir / "send.txt");
    EXPECT_EQ(Wait(sender), 1);
    EXPECT_EQ(Err("send.txt"), "nelvara-host: --send " + stale.string() +
                                   ": cannot connect: No such file or directory\n");
}

// The wake-ups of all the program's threads, so far.
long WakeUps(pid_t pid) {
    long total = 0;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.find("ctxt_switches:") != std::string::npos)
                total += std::stol(line.substr(line.find(':') + 1));
        }
    }
    return total;
}

// 200 connected programs that send nothing keep the program asleep: at most 10 wake-ups a
// second over two seconds. A line sent afterwards on one of them is still read.
TEST_F(PluginProgramTest, IdleConnectionsWakeNobody) {
    const fs::path socket = dir / "idle.sock";
    const pid_t host =
        Start({"--listen", socket.string(), "--dump-on-exit", (dir / "exit.json").string()}, {},
              dir / "err.txt");
    ASSERT_TRUE(Eventually([&] { return Listening(socket); }));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket.c_str());
    std::vector<int> idle;
    for (int i = 0; i < 200; ++i) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        idle.push_back(fd);
        ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long before = WakeUps(host);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long woken = WakeUps(host) - before;
    EXPECT_LE(woken, 20) << "wake-ups in 2 s with 200 idle connections";

    const std::string line = Line(0, 0);
    EXPECT_EQ(::send(idle[137], line.data(), line.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(line.size()));
    for (const int fd : idle) ::close(fd);
    Terminate(host);
    ASSERT_EQ(Wait(host), 0) << Err();
    EXPECT_EQ(Rows(), 1u);
    EXPECT_EQ(Err(), "");
}

// The socket in this process: 32 programs' events in the buffer, each program's in the order
// sent, however their lines came in between the others'.
TEST_F(PluginProgramTest, EachProgramsEventsStayInTheirOrder) {
    host::EventBuffer::Instance().Clear();
    const fs::path socket = dir / "order.sock";
    constexpr int kPrograms = 32, kEach = 20000;
    {
        app::ListenSocket listener(socket.string());
        listener.Start();
        std::vector<pid_t> senders;
        for (int p = 0; p < kPrograms; ++p) {
            const fs::path lines = dir / ("in" + std::to_string(p));
            std::ofstream out(lines, std::ios::binary);
            for (int k = 0; k < kEach; ++k) out << Line(p, k);
            out.close();
            senders.push_back(Start({"--send", socket.string()}, lines, dir / "send.txt"));
        }
        for (const pid_t sender : senders) EXPECT_EQ(Wait(sender), 0);
        listener.Stop();
        EXPECT_EQ(listener.Accepted(), std::size_t{kPrograms});
    }
    EXPECT_FALSE(fs::exists(socket));
    const auto events = host::EventBuffer::Instance().Snapshot();
    host::EventBuffer::Instance().Clear();
    host::UIQueue::Instance().Discard();
    ASSERT_EQ(events.size(), std::size_t{kPrograms} * kEach);
    std::vector<int> next(kPrograms);
    for (const auto& event : events) {
        int p = -1, k = -1;
        const std::string text = host::ToUTF8(event.text);
        ASSERT_EQ(std::sscanf(text.c_str(), "p%d %d", &p, &k), 2) << text;
        ASSERT_TRUE(p >= 0 && p < kPrograms);
        ASSERT_EQ(k, next[p]++) << text;
        EXPECT_EQ(event.type, 1 + k % 3);
    }
}

}  // namespace
