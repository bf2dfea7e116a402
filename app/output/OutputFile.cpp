/*
 * Sends one output's bytes to standard output, straight to a device or pipe, or to a hidden file
 * that a rename later puts in the target's place. The constructor chooses the route, Write and
 * TryWrite feed a buffered stream, and Commit must come last, since the destructor discards an
 * uncommitted file. The first failed write leaves its errno in error, which refuses later writes
 * and is what Commit then throws. Outputs on "-" share one process-wide flag, set when a broken
 * pipe shows that the reader has left.
 */
#include "app/output/OutputFile.h"

#include <atomic>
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

// Never set back once true, so one broken pipe silences "-" for the rest of the process. Atomic,
// so one thread can ask while another writes.
std::atomic<bool> readerGone{false};

// The file a path names: through a symbolic link to the file it names, so the link stays.
std::string TargetOf(const std::string& path) {
    std::error_code ec;
    // canonical gives an empty result when it fails, and the path as given is then used.
    std::string target =
        fs::is_symlink(fs::symlink_status(path, ec)) ? fs::canonical(path, ec).string() : path;
    return target.empty() ? path : target;
}

// A new file in target's folder, hidden and named after it, where its content is written before
// it is renamed into place; null, with errno set, when none can be made there.
std::FILE* CreateBeside(const std::string& target, std::string& temporary) {
    const fs::path place(target);
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::FILE* file = nullptr;
    // Only a name already taken is worth another try: for out/a.png the names in out start with
    // .a.png.part-, then the stamp, then -0, -1 and on to -99. Any other reason ends the loop at
    // once.
    for (int attempt = 0; attempt < 100 && !file; ++attempt) {
        temporary = (place.parent_path() / ("." + place.filename().string() + ".part-" +
                                            std::to_string(stamp) + "-" + std::to_string(attempt)))
                        .string();
        file = ProcessIO::CreateNew(temporary, target);
        if (!file && errno != EEXIST) break;
    }
    if (!file) {
        const int reason = errno;
        // An empty name tells Commit and Discard that there is nothing to rename or remove.
        temporary.clear();
        errno = reason;
    }
    return file;
}

}  // namespace

OutputFile::OutputFile(const std::string& path, std::string what)
    : path(path), what(std::move(what)) {
    if (IsStandardOutput(path)) {
        // target and temporary stay empty here, so Commit skips the rename.
        file = stdout;
        return;
    }
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::regular) {
        target = TargetOf(path);
        file = CreateBeside(target, temporary);
        if (!file) Fail(errno);
        return;
    }
    file = ProcessIO::OpenForWriting(path);
    if (!file) Fail(errno);
}

void OutputFile::Check(const std::string& path, const std::string& what) {
    if (IsStandardOutput(path)) return;
    const auto fail = [&](int reason) {
        throw EnvironmentError(path + ": cannot write " + what + ": " + std::strerror(reason));
    };
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found || status.type() == fs::file_type::regular) {
        std::string temporary;
        std::FILE* probe = CreateBeside(TargetOf(path), temporary);
        if (!probe) fail(errno);
        std::fclose(probe);
        fs::remove(temporary, ec);
        return;
    }
    if (status.type() == fs::file_type::directory) fail(EISDIR);
    // A device or a pipe is opened only at the end: a pipe's reader may not be there yet.
    if (!ProcessIO::CanWrite(path)) fail(errno);
}

bool OutputFile::ReaderGone() noexcept {
    return readerGone.load();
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
    if (IsStandardOutput(path) && readerGone) return true;
    // fwrite need not set errno on a short write. Clearing it keeps an older call's value from
    // passing for the reason, and a zero becomes EIO.
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        const int reason = errno ? errno : EIO;
        if (ReaderWentAway(reason)) return true;
        error = reason;
        return false;
    }
    return true;
}

void OutputFile::Flush() {
    if (error) Fail(error);
    if (!file || (IsStandardOutput(path) && readerGone)) return;
    errno = 0;
    // Bytes that TryWrite only put in the buffer can fail here for the first time.
    if (std::fflush(file) != 0) {
        const int reason = errno ? errno : EIO;
        if (ReaderWentAway(reason)) return;
        error = reason;
        Fail(error);
    }
}

bool OutputFile::ReaderWentAway(int reason) const noexcept {
    // A broken pipe on a named pipe stays a failure; only "-" is excused.
    if (!IsStandardOutput(path) || !ProcessIO::IsBrokenPipe(reason)) return false;
    readerGone = true;
    return true;
}

void OutputFile::Commit() {
    if (error) Fail(error);
    // Taken out of the object first, so that a Discard after a failure does not close the stream
    // twice.
    std::FILE* closing = file;
    file = nullptr;
    errno = 0;
    const bool flushed = std::fflush(closing) == 0 && !std::ferror(closing);
    const int flushError = errno ? errno : EIO;
    // Asked before the close, which may change the system's last error.
    const bool gone =
        IsStandardOutput(path) && (readerGone || (!flushed && ReaderWentAway(flushError)));
    errno = 0;
    // For "-" this closes stdout itself, so nothing can be printed there after Commit.
    const bool closed = std::fclose(closing) == 0;
    const int closeError = errno ? errno : EIO;
    if (gone) {
        committed = true;
        return;
    }
    if (!flushed || !closed) {
        // The flush came first, so its reason wins over the close's.
        error = !flushed ? flushError : closeError;
        Discard();
        Fail(error);
    }
    if (!temporary.empty()) {
        if (!ProcessIO::Replace(temporary, target)) {
            // Kept before Discard, whose file removal may change errno.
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
    // Can run again from the destructor after a failed Commit; with both fields emptied, the
    // second run does nothing. stdout is left open.
    if (file && file != stdout) std::fclose(file);
    file = nullptr;
    if (!temporary.empty()) {
        std::error_code ec;
        fs::remove(temporary, ec);
        temporary.clear();
    }
}

}  // namespace app
