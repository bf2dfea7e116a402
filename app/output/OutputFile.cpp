#include "app/output/OutputFile.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "app/platform/ProcessIO.h"
#include "app/session/EnvironmentError.h"

namespace app {
namespace {

namespace fs = std::filesystem;

bool IsStandardOutput(const std::string& path) {
    return path == "-";
}

}  // namespace

OutputFile::OutputFile(const std::string& path, std::string what)
    : path(path), what(std::move(what)) {
    if (IsStandardOutput(path)) {
        file = stdout;
        return;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::regular) {
        // Through a symbolic link to the file it names, so the link stays.
        target =
            fs::is_symlink(fs::symlink_status(path, ec)) ? fs::canonical(path, ec).string() : path;
        if (target.empty()) target = path;
        const fs::path place(target);
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        for (int attempt = 0; attempt < 100 && !file; ++attempt) {
            temporary =
                (place.parent_path() / ("." + place.filename().string() + ".part-" +
                                        std::to_string(stamp) + "-" + std::to_string(attempt)))
                    .string();
            file = ProcessIO::CreateNew(temporary, target);
            if (!file && errno != EEXIST) break;
        }
        if (!file) Fail(errno);
        return;
    }
    file = ProcessIO::OpenForWriting(path);
    if (!file) Fail(errno);
}

OutputFile::~OutputFile() {
    if (!committed) Discard();
}

void OutputFile::Write(std::string_view bytes) {
    if (!TryWrite(bytes)) Fail(error);
}

bool OutputFile::TryWrite(std::string_view bytes) noexcept {
    if (error) return false;
    if (!file) {
        error = EBADF;
        return false;
    }
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        error = errno ? errno : EIO;
        return false;
    }
    return true;
}

void OutputFile::Commit() {
    if (error) Fail(error);
    std::FILE* closing = file;
    file = nullptr;
    errno = 0;
    const bool flushed = std::fflush(closing) == 0 && !std::ferror(closing);
    const int flushError = errno ? errno : EIO;
    errno = 0;
    const bool closed = std::fclose(closing) == 0;
    const int closeError = errno ? errno : EIO;
    if (!flushed || !closed) {
        error = !flushed ? flushError : closeError;
        Discard();
        Fail(error);
    }
    if (!temporary.empty()) {
        if (!ProcessIO::Replace(temporary, target)) {
            const int renameError = errno;
            Discard();
            Fail(renameError, " (moving it into place)");
        }
        temporary.clear();
    }
    committed = true;
}

std::string OutputFile::Name() const {
    return IsStandardOutput(path) ? std::string("standard output") : path;
}

void OutputFile::Fail(int reason, const std::string& step) const {
    throw EnvironmentError(Name() + ": cannot write " + what + step + ": " + std::strerror(reason));
}

void OutputFile::Discard() noexcept {
    if (file && file != stdout) std::fclose(file);
    file = nullptr;
    if (!temporary.empty()) {
        std::error_code ec;
        fs::remove(temporary, ec);
        temporary.clear();
    }
}

}  // namespace app
