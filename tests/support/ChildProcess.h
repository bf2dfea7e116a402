#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Running another program, or this one again, as a child process, the same on every platform.
namespace testsupport {

struct ChildRun {
    int status = -1;  // the exit status; -1 when the child did not start or did not exit
    std::string out;
    std::string err;
};

// Runs program with arguments and waits for it to end. Its standard input reads stdinText; its
// standard output and error come back whole (they go through files, so neither can fill up
// while the other is read). Standard output comes back byte for byte; standard error is text,
// its line ends "\n" on every platform (Windows' C runtime writes "\r\n"). environment holds
// "NAME=value" entries that the child has in place of its parent's of those names.
ChildRun RunChild(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                  const std::string& stdinText = "",
                  const std::vector<std::string>& environment = {});

// Runs program as RunChild does, with its standard output a pipe of which this process reads at
// most keep bytes (they come back in out) and then closes, as a reader that has what it wants
// does (head -c 1): what the program writes after that goes into a pipe with no reader.
ChildRun RunChildIntoClosingPipe(const std::filesystem::path& program,
                                 const std::vector<std::string>& arguments, std::size_t keep,
                                 const std::vector<std::string>& environment = {});

// Whether this platform has a POSIX shell at /bin/bash, for what only a shell gives a program:
// standard output to /dev/full, or into a pipe that is closed early.
bool HasPosixShell();

// The running test program.
std::filesystem::path SelfPath();

// The file name of the program called name on this platform: name, or name.exe on Windows.
std::string ProgramFileName(const std::string& name);

// This process's number, for the names of its temporary files.
long ProcessID();

}  // namespace testsupport
