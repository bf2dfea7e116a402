#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace app {

// One output of the program: standard output for "-", else the file at a path. Every write is
// checked, the final flush and close too, and a failure names the output and the system's
// reason. A regular file, or one that does not exist yet, is written beside its target and
// renamed into place only by Commit, so a failed run neither leaves a partial file nor
// destroys the one that was there. Devices and pipes are written directly, never renamed onto.
// A reader of standard output that goes away (as head does) is no failure: what is left to write
// there is dropped, and ReaderGone tells a loop that prints there to end.
class OutputFile {
public:
    // Opens the output; what names it in messages ("the PNG"). Throws EnvironmentError.
    OutputFile(const std::string& path, std::string what);
    // Checks, before a long run, that the output at path can be written when the run ends: a
    // file is made beside it as the atomic write makes its own, and removed again; a device or
    // a pipe must be writable. Standard output ("-") is not checked. Throws EnvironmentError
    // naming the path and the system's reason.
    static void Check(const std::string& path, const std::string& what);
    // Whether the reader of standard output has gone away.
    static bool ReaderGone() noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Without a Commit, the written part of a file goes with it.
    ~OutputFile();

    // Throws EnvironmentError when the bytes cannot be written.
    void Write(std::string_view bytes);
    // The same for a caller that must not throw: false once any write has failed, the failure
    // kept for Commit to report.
    bool TryWrite(std::string_view bytes) noexcept;
    // Sends what is buffered on to the output now; throws as Write does.
    void Flush();
    // Flushes and closes the output and, for a file written beside its target, renames it into
    // place. Throws EnvironmentError for this or any earlier failure.
    void Commit();

    // The path, or "standard output".
    std::string Name() const;

private:
    [[noreturn]] void Fail(int reason, const std::string& step = "") const;
    void Discard() noexcept;
    // A failure that only says the reader of standard output has gone: noted, and not one.
    bool ReaderWentAway(int reason) const noexcept;

    std::string path;
    std::string what;
    std::string target;     // where a file written beside it goes; empty when written directly
    std::string temporary;  // the file written beside the target
    std::FILE* file = nullptr;
    int error = 0;  // the errno of the first failed write
    bool committed = false;
};

}  // namespace app
