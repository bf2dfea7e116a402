#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "app/platform/ProcessIO.h"
#include "host/core/WideText.h"

namespace app {

// Windows has no SIGPIPE: a write to a closed pipe already fails with an error.
void ProcessIO::IgnoreBrokenPipe() {}

// The C runtime names a closed pipe EPIPE or, in some runtimes, EINVAL, and after an earlier
// failure (a flush of what a write cut short left) may give no reason at all; the system's own
// error says which it was, and a write to standard output's pipe asks again: of nothing, and
// where that passes as it does under Wine, of one byte. A write has failed already, so what a
// reader still there gets is broken whatever it is, and the run fails.
bool ProcessIO::IsBrokenPipe(int error) noexcept {
    const auto closed = [](DWORD system) {
        return system == ERROR_NO_DATA || system == ERROR_BROKEN_PIPE ||
               system == ERROR_PIPE_NOT_CONNECTED;
    };
    if (error == EPIPE || closed(GetLastError())) return true;
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == INVALID_HANDLE_VALUE || GetFileType(output) != FILE_TYPE_PIPE) return false;
    DWORD written = 0;
    if (!WriteFile(output, "", 0, &written, nullptr)) return closed(GetLastError());
    return !WriteFile(output, "", 1, &written, nullptr) && closed(GetLastError());
}

void ProcessIO::UseBinaryStandardOutput() {
    _setmode(_fileno(stdout), _O_BINARY);
}

std::FILE* ProcessIO::OpenForWriting(const std::string& path) {
    return _wfopen(host::WideFromUTF8(path).c_str(), L"wb");
}

std::FILE* ProcessIO::CreateNew(const std::string& path, const std::string&) {
    const int fd = _wopen(host::WideFromUTF8(path).c_str(),
                          _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) return nullptr;
    std::FILE* file = _fdopen(fd, "wb");
    if (!file) _close(fd);
    return file;
}

bool ProcessIO::CanWrite(const std::string& path) {
    return _waccess(host::WideFromUTF8(path).c_str(), 2) == 0;
}

bool ProcessIO::Replace(const std::string& from, const std::string& to) {
    if (MoveFileExW(host::WideFromUTF8(from).c_str(), host::WideFromUTF8(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return false;
}

bool ProcessIO::CheckerWatches() noexcept {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

}  // namespace app
