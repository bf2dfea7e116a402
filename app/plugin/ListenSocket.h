#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace app {

// "--listen PATH": a local stream socket (a Unix-domain socket) that any number of programs of
// the same user connect to, each sending events-file lines, reported into the host's buffer
// from a thread of its own. Each connection is read on its own (ConnectionReader), so that one
// connection's lines never mix with another's and its faults, named on standard error as
// "PATH#N:LINE:COL: problem", disturb no other. An idle connection costs nothing: the thread
// sleeps until a connection has bytes.
class ListenSocket {
public:
    // Connections open at once beyond which a new one is refused (and named, once).
    static constexpr std::size_t kMostConnections = 512;

    // Makes the socket, readable and writable by its owner only. A socket file at path that
    // nobody listens on is replaced; one that someone listens on, or anything that is not a
    // socket, is left untouched. Throws EnvironmentError with one line saying why it cannot.
    explicit ListenSocket(std::string path);
    ListenSocket(const ListenSocket&) = delete;
    ListenSocket& operator=(const ListenSocket&) = delete;
    // Stops and removes the socket.
    ~ListenSocket();

    // Starts taking connections and reporting their lines.
    void Start();
    // Stops taking connections, reads and reports what connected programs have already sent
    // (also ones still waiting to be accepted), names their unfinished lines and closes them.
    void Stop() noexcept;

    // Connections taken so far.
    std::size_t Accepted() const noexcept;

    // "--send PATH": the events-file lines on standard input, sent to the socket at path until
    // standard input ends. Throws EnvironmentError with one line when it cannot connect or the
    // host stops reading.
    static void Send(const std::string& path);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace app
