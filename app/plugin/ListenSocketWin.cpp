#include "app/plugin/ListenSocket.h"
#include "app/session/EnvironmentError.h"

namespace app {

// Wine does not carry Unix-domain sockets between programs reliably, and a named pipe would
// give the option another meaning here; the Windows build has no --listen.
struct ListenSocket::Impl {};

ListenSocket::ListenSocket(std::string path) {
    throw EnvironmentError("--listen " + path + ": this build (Windows) has no local sockets");
}

ListenSocket::~ListenSocket() = default;

void ListenSocket::Start() {}

void ListenSocket::Stop() noexcept {}

std::size_t ListenSocket::Accepted() const noexcept {
    return 0;
}

void ListenSocket::Send(const std::string& path) {
    throw EnvironmentError("--send " + path + ": this build (Windows) has no local sockets");
}

}  // namespace app
