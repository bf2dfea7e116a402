#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "app/plugin/ConnectionReader.h"
#include "app/plugin/ListenSocket.h"
#include "app/session/EnvironmentError.h"
#include "host/events/EventBuffer.h"

namespace app {
namespace {

// One read's room; a busy connection gets a few of them a turn, so that others get theirs.
constexpr std::size_t kReadSize = 64 * 1024;
constexpr int kReadsATurn = 4;
// Parsing is the work: one thread a core reads connections that have bytes, up to eight.
constexpr unsigned kMostReaders = 8;

void Tell(const std::string& line) {
    // One call a line, so that lines told from this thread and others do not mix.
    std::fprintf(stderr, "nelvara-host: %s\n", line.c_str());
}

bool SocketAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

std::string Reason() {
    return std::strerror(errno);
}

}  // namespace

struct ListenSocket::Impl {
    struct Connection {
        int fd;
        ConnectionReader reader;
        bool away = false;  // with a reader thread, which alone touches it until it is back
    };
    struct Returned {
        Connection* connection;
        bool open;
    };

    std::string path;
    int listener = -1;
    bool bound = false;
    dev_t device = 0;
    ino_t inode = 0;
    int wake[2] = {-1, -1};
    std::thread thread;
    std::vector<std::unique_ptr<Connection>> connections;
    std::atomic<std::size_t> accepted{0};
    bool toldFull = false;
    std::vector<char> buffer = std::vector<char>(kReadSize);

    // The watching thread hands a connection with bytes to the reader threads and watches it
    // again once it is back: one thread at a time reads a connection, so its lines keep their
    // order, and a connection that sends nothing wakes nobody.
    std::vector<std::thread> readers;
    std::mutex mutex;
    std::condition_variable due;
    std::deque<Connection*> toRead;
    // Room for every connection, so that handing one back never asks for memory.
    std::vector<Returned> returned, taken;
    bool readersStop = false;
    std::atomic<bool> stop{false};

    explicit Impl(std::string path) : path(std::move(path)) {}
    ~Impl() {
        for (const auto& connection : connections) ::close(connection->fd);
        if (listener >= 0) ::close(listener);
        for (const int fd : wake) {
            if (fd >= 0) ::close(fd);
        }
        Remove();
    }

    [[noreturn]] void Fail(const std::string& reason) const {
        throw EnvironmentError("--listen " + path + ": " + reason);
    }

    // The socket file goes only while it is still the one made here.
    void Remove() const {
        struct stat st {};
        if (bound && ::lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) &&
            st.st_dev == device && st.st_ino == inode) {
            ::unlink(path.c_str());
        }
    }

    // A socket file left by a program that ended without removing it is replaced; anything
    // else at path stays as it is. lstat looks at path itself: a symbolic link is not a socket.
    void ClearStaleSocket() const {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (errno == ENOENT) return;
            Fail(Reason());
        }
        if (!S_ISSOCK(st.st_mode)) Fail("it exists and is not a socket; it is left as it is");
        sockaddr_un address;
        SocketAddress(path, address);
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe < 0) Fail(Reason());
        const int connected =
            ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        const int error = errno;
        ::close(probe);
        if (connected == 0) Fail("another program listens there");
        if (error != ECONNREFUSED) {
            Fail("cannot tell whether another program listens there: " +
                 std::string(std::strerror(error)));
        }
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            Fail("cannot replace the stale socket: " + Reason());
        }
    }

    void Open() {
        sockaddr_un address;
        if (!SocketAddress(path, address)) {
            Fail("not a socket path of 1 to " + std::to_string(sizeof address.sun_path - 1) +
                 " bytes");
        }
        ClearStaleSocket();
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (listener < 0) Fail(Reason());
        // The socket file is made under a mask that lets nobody else in, so that it is never
        // open to others, even for a moment. Only this thread runs yet.
        const mode_t mask = ::umask(0177);
        const int bindResult =
            ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        const int error = errno;
        ::umask(mask);
        if (bindResult != 0) {
            if (error == EADDRINUSE) Fail("another program listens there");
            Fail(std::strerror(error));
        }
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) Fail(Reason());
        bound = true;
        device = st.st_dev;
        inode = st.st_ino;
        if (::listen(listener, SOMAXCONN) != 0) Fail(Reason());
        if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) Fail(Reason());
    }

    // Takes every connection waiting; one of another user (root aside) is refused.
    void AcceptAll() {
        for (;;) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED) continue;
                return;
            }
            ucred peer{};
            socklen_t length = sizeof peer;
            if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
                (peer.uid != ::geteuid() && peer.uid != 0)) {
                ::close(fd);
                Tell(path + ": refused a connection from another user (uid " +
                     std::to_string(peer.uid) + ")");
                continue;
            }
            if (connections.size() >= kMostConnections) {
                ::close(fd);
                if (!toldFull) {
                    Tell(path + ": " + std::to_string(kMostConnections) +
                         " connections are open; further ones are refused while they are");
                }
                toldFull = true;
                continue;
            }
            const std::size_t number = accepted.fetch_add(1) + 1;
            try {
                connections.push_back(std::make_unique<Connection>(
                    Connection{fd, ConnectionReader(path + "#" + std::to_string(number))}));
            } catch (const std::bad_alloc&) {
                ::close(fd);
                Tell(path + "#" + std::to_string(number) + ": out of memory; connection refused");
            }
        }
    }

    // Reads what the connection has, at most limit bytes (a few reads' worth when not given),
    // and reports it. False when the connection is over: closed by its program, failed, or
    // out of memory.
    bool Read(Connection& connection, std::size_t limit, std::vector<char>& buffer) {
        host::EventBatch events;
        std::vector<std::string> problems;
        bool open = true;
        try {
            for (std::size_t taken = 0; taken < limit;) {
                const ssize_t got =
                    ::recv(connection.fd, buffer.data(), std::min(buffer.size(), limit - taken), 0);
                if (got < 0 && errno == EINTR) continue;
                if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
                if (got <= 0) {
                    connection.reader.End("the connection closed", problems);
                    open = false;
                    break;
                }
                taken += static_cast<std::size_t>(got);
                connection.reader.Feed(
                    std::string_view(buffer.data(), static_cast<std::size_t>(got)), events,
                    problems);
            }
            for (const std::string& problem : problems) Tell(problem);
            if (!events.Empty()) host::EventBuffer::Instance().ReportAll(std::move(events));
        } catch (const std::bad_alloc&) {
            Tell(connection.reader.Name() + ": out of memory; the connection is closed");
            return false;
        }
        return open;
    }

    void Close(std::size_t index) {
        ::close(connections[index]->fd);
        connections.erase(connections.begin() + static_cast<std::ptrdiff_t>(index));
    }

    void Close(const Connection* connection) {
        for (std::size_t i = 0; i < connections.size(); ++i) {
            if (connections[i].get() == connection) return Close(i);
        }
    }

    void WakeWatcher() {
        const char byte = 0;
        while (::write(wake[1], &byte, 1) < 0 && errno == EINTR) {
        }
    }

    // Connections the reader threads are done with: watched again, or closed when over.
    void TakeBack() {
        taken.clear();
        {
            const std::lock_guard lock(mutex);
            taken.swap(returned);
        }
        for (const Returned& r : taken) {
            r.connection->away = false;
            if (!r.open) Close(r.connection);
        }
    }

    void ReadConnections() {
        std::vector<char> own(kReadSize);
        for (;;) {
            Connection* connection = nullptr;
            {
                std::unique_lock lock(mutex);
                due.wait(lock, [this] { return !toRead.empty() || readersStop; });
                // What was handed over is read before the thread ends, so that Stop reads on.
                if (toRead.empty()) return;
                connection = toRead.front();
                toRead.pop_front();
            }
            bool open = false;
            try {
                open = Read(*connection, kReadSize * kReadsATurn, own);
            } catch (...) {
                Tell(connection->reader.Name() + ": cannot be read; the connection is closed");
            }
            {
                const std::lock_guard lock(mutex);
                returned.push_back({connection, open});
            }
            WakeWatcher();
        }
    }

    void Run() {
        std::vector<pollfd> watched;
        std::vector<Connection*> polled;
        for (;;) {
            TakeBack();
            if (stop.load()) return;
            watched.assign({{wake[0], POLLIN, 0}, {listener, POLLIN, 0}});
            polled.clear();
            for (const auto& connection : connections) {
                if (connection->away) continue;
                watched.push_back({connection->fd, POLLIN, 0});
                polled.push_back(connection.get());
            }
            if (::poll(watched.data(), watched.size(), -1) < 0) {
                if (errno == EINTR) continue;
                Tell(path + ": " + Reason() + "; no more connections are read");
                return;
            }
            if (watched[0].revents) {
                char bytes[256];
                while (::read(wake[0], bytes, sizeof bytes) > 0) {
                }
            }
            std::size_t handed = 0;
            {
                const std::lock_guard lock(mutex);
                for (std::size_t i = 0; i < polled.size(); ++i) {
                    if (!watched[i + 2].revents) continue;
                    polled[i]->away = true;
                    toRead.push_back(polled[i]);
                    ++handed;
                }
            }
            if (handed == 1) due.notify_one();
            if (handed > 1) due.notify_all();
            if (watched[1].revents) AcceptAll();
        }
    }

    void StartReaders() {
        returned.reserve(kMostConnections);
        taken.reserve(kMostConnections);
        const unsigned count = std::clamp(std::thread::hardware_concurrency(), 1u, kMostReaders);
        for (unsigned i = 0; i < count; ++i) readers.emplace_back([this] { ReadConnections(); });
    }

    // The reader threads read what was handed to them and end; every connection is back.
    void StopReaders() {
        {
            const std::lock_guard lock(mutex);
            readersStop = true;
        }
        due.notify_all();
        for (auto& reader : readers) reader.join();
        readers.clear();
        TakeBack();
    }

    // What the system holds for each connection, read once the thread has stopped.
    void Drain() {
        AcceptAll();
        for (std::size_t i = connections.size(); i-- > 0;) {
            int held = 0;
            bool open = ::ioctl(connections[i]->fd, FIONREAD, &held) == 0;
            if (open && held > 0)
                open = Read(*connections[i], static_cast<std::size_t>(held), buffer);
            if (open) {
                std::vector<std::string> problems;
                connections[i]->reader.End("the host closed", problems);
                for (const std::string& problem : problems) Tell(problem);
            }
            Close(i);
        }
    }
};

ListenSocket::ListenSocket(std::string path) : impl(std::make_unique<Impl>(std::move(path))) {
    impl->Open();
}

ListenSocket::~ListenSocket() {
    Stop();
}

void ListenSocket::Start() {
    if (impl->thread.joinable()) return;
    impl->StartReaders();
    impl->thread = std::thread([this] {
        try {
            impl->Run();
        } catch (const std::exception& e) {
            Tell(impl->path + ": " + e.what() + "; no more connections are read");
        }
    });
}

void ListenSocket::Stop() noexcept {
    if (impl->thread.joinable()) {
        impl->stop = true;
        impl->WakeWatcher();
        impl->thread.join();
    }
    impl->StopReaders();
    if (impl->listener < 0) return;
    try {
        impl->Drain();
    } catch (...) {
        // What cannot be read at the end is lost with the connection; the outputs still go.
    }
    ::close(impl->listener);
    impl->listener = -1;
}

std::size_t ListenSocket::Accepted() const noexcept {
    return impl->accepted.load();
}

void ListenSocket::Send(const std::string& path) {
    sockaddr_un address;
    if (!SocketAddress(path, address)) {
        throw EnvironmentError("--send " + path + ": not a socket path of 1 to " +
                               std::to_string(sizeof address.sun_path - 1) + " bytes");
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw EnvironmentError("--send " + path + ": " + Reason());
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const std::string reason = Reason();
        ::close(fd);
        throw EnvironmentError("--send " + path + ": cannot connect: " + reason);
    }
    std::vector<char> buffer(kReadSize);
    for (;;) {
        const ssize_t got = ::read(0, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const std::string reason = Reason();
            ::close(fd);
            throw EnvironmentError("--send " + path + ": cannot read standard input: " + reason);
        }
        if (got == 0) break;
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t wrote = ::send(fd, buffer.data() + sent,
                                         static_cast<std::size_t>(got - sent), MSG_NOSIGNAL);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote < 0) {
                const std::string reason = Reason();
                ::close(fd);
                throw EnvironmentError("--send " + path + ": the host stopped reading: " + reason);
            }
            sent += wrote;
        }
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

}  // namespace app
