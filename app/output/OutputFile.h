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
class OutputFile {
public:
    // Opens the output; what names it in messages ("the PNG"). Throws EnvironmentError.
    OutputFile(const std::string& path, std::string what);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Without a Commit, the written part of a file goes with it.
    ~OutputFile();

    // Throws EnvironmentError when the bytes cannot be written.
    void Write(std::string_view bytes);
    // The same for a caller that must not throw: false once any write has failed, the failure
    // kept for Commit to report.
    bool TryWrite(std::string_view bytes) noexcept;
    // Flushes and closes the output and, for a file written beside its target, renames it into
    // place. Throws EnvironmentError for this or any earlier failure.
    void Commit();

    // The path, or "standard output".
    std::string Name() const;

private:
    [[noreturn]] void Fail(int reason, const std::string& step = "") const;
    void Discard() noexcept;

    std::string path;
    std::string what;
    std::string target;     // where a file written beside it goes; empty when written directly
    std::string temporary;  // the file written beside the target
    std::FILE* file = nullptr;
    int error = 0;  // the errno of the first failed write
    bool committed = false;
};

}  // namespace app
