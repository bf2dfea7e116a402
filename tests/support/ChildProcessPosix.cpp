/*
 * Runs a program with fork and execve, its standard input and error, and as a rule its output,
 * going through temporary files. RunChild and RunChildIntoClosingPipe both lead to Run; the second
 * makes a pipe for the output, and Run closes both its ends. The input file is written before the
 * fork, the others are read after the child has been waited for, and then all are removed.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramTestHelpers.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// Standard output goes to a file, or where pipe[1] leads when pipe is given; keep bytes are
// read from pipe[0] before it is closed.
ChildRun Run(const fs::path& program, const std::vector<std::string>& arguments,
             const std::string& stdinText, const std::vector<std::string>& environment,
             const int* pipe, std::size_t keep) {
    static std::atomic<int> runs{0};
    // The process number keeps test programs running side by side apart, and the counter keeps
    // apart the runs within one of them, on whichever thread.
    const fs::path base =
        fs::temp_directory_path() /
        ("nelvara-child-" + std::to_string(ProcessID()) + "-" + std::to_string(++runs));
    const fs::path in = base.string() + ".in", out = base.string() + ".out",
                   err = base.string() + ".err";
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // the child opens it.
    std::ofstream(in, std::ios::binary) << stdinText;

    // Everything the child needs is made before the fork: between fork and exec the child
    // only opens, duplicates and closes descriptors, as is safe in a process with threads.
    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp;
    for (char** entry = environ; *entry; ++entry) {
        const std::string own = *entry;
        // The name keeps its "=", so that an added "PATH=/x" replaces "PATH=/bin" but leaves
        // "PATHS=/y" alone.
        const std::string name = own.substr(0, own.find('=') + 1);
        bool replaced = false;
        for (const std::string& added : environment) replaced |= added.rfind(name, 0) == 0;
        if (!replaced) envp.push_back(own);
    }
    envp.insert(envp.end(), environment.begin(), environment.end());
    // The pointers lead into the strings themselves, so argv and envp must not change or go away
    // before execve. The null at the end is how execve finds where a list stops.
    const auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> list;
        for (std::string& s : strings) list.push_back(s.data());
        list.push_back(nullptr);
        return list;
    };
    std::vector<char*> argvPointers = pointers(argv), envpPointers = pointers(envp);
    const std::string inPath = in.string(), outPath = out.string(), errPath = err.string();

    ChildRun run;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fds[] = {
            open(inPath.c_str(), O_RDONLY),
            pipe ? pipe[1] : open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
            open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
        for (int i = 0; i < 3; ++i) {
            if (fds[i] < 0 || dup2(fds[i], i) < 0) _exit(127);
            // A descriptor that already has the number it needs must stay open.
            if (fds[i] != i) close(fds[i]);
        }
        execve(argvPointers[0], argvPointers.data(), envpPointers.data());
        // Reached only when execve fails. _exit, unlike exit, runs none of the exit handlers
        // copied from the parent and flushes none of its buffers.
        _exit(127);
    }
    if (pipe) {
        // While the parent held a write end, a read would never see the end of the output of a
        // child that writes fewer than keep bytes.
        close(pipe[1]);
        std::string kept(keep, '\0');
        std::size_t got = 0;
        for (ssize_t n = 1; pid > 0 && got < keep && n > 0;) {
            n = read(pipe[0], kept.data() + got, keep - got);
            if (n > 0) got += static_cast<std::size_t>(n);
        }
        // Closed before the wait: a child still writing then meets a pipe without a reader, where
        // otherwise it could block on a full one while the parent waited for it.
        close(pipe[0]);
        run.out = kept.substr(0, got);
    }
    if (pid > 0) {
        int status = 0;
        // A child ended by a signal has no exit status, so status stays -1.
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
        if (!pipe) run.out = ReadFile(out);
        run.err = ReadFile(err);
    }
    std::error_code ignored;
    for (const fs::path& path : {in, out, err}) fs::remove(path, ignored);
    return run;
}

}  // namespace

ChildRun RunChild(const fs::path& program, const std::vector<std::string>& arguments,
                  const std::string& stdinText, const std::vector<std::string>& environment) {
    return Run(program, arguments, stdinText, environment, nullptr, 0);
}

ChildRun RunChildIntoClosingPipe(const fs::path& program, const std::vector<std::string>& arguments,
                                 std::size_t keep, const std::vector<std::string>& environment) {
    int ends[2];
    // Close-on-exec keeps the ends out of programs that other threads start meanwhile; dup2's copy
    // in the child does not carry the flag.
    if (pipe2(ends, O_CLOEXEC) != 0) return {};
    return Run(program, arguments, "", environment, ends, keep);
}

bool HasPosixShell() {
    return access("/bin/bash", X_OK) == 0;
}

fs::path SelfPath() {
    return fs::read_symlink("/proc/self/exe");
}

std::string ProgramFileName(const std::string& name) {
    return name;
}

long ProcessID() {
    return static_cast<long>(getpid());
}

}  // namespace testsupport
