#pragma once

#include <cstdio>
#include <string>

namespace app {

// What the program needs of the operating system for its outputs, the same on every platform.
// One source per platform implements it.
class ProcessIO {
public:
    // A write to a closed pipe fails with an error, instead of ending the process.
    static void IgnoreBrokenPipe();
    // Whether a write to standard output that failed just now, with errno error, failed because
    // its pipe's reader has gone away; asked before any other call of the system's.
    static bool IsBrokenPipe(int error) noexcept;
    // Standard output carries bytes as they are (a PNG), with no line-end translation.
    static void UseBinaryStandardOutput();
    // Opens path, an existing device, pipe or file, for writing in binary as it is; null with
    // errno set when it cannot.
    static std::FILE* OpenForWriting(const std::string& path);
    // Creates path, which must not exist yet, for writing in binary; null with errno set when
    // it cannot. Where the platform has file modes, the new file takes those of modeOf, when
    // that is an existing file.
    static std::FILE* CreateNew(const std::string& path, const std::string& modeOf);
    // Whether path, an existing device, pipe or file, may be opened for writing; false with
    // errno set when not. Nothing is opened.
    static bool CanWrite(const std::string& path);
    // Puts from in the place of to, at once; false with errno set when it cannot.
    static bool Replace(const std::string& from, const std::string& to);
    // Whether a checker watches the process (a sanitizer, or memcheck), which must see every
    // block go back and every thread end before the process does.
    static bool CheckerWatches() noexcept;
};

}  // namespace app
