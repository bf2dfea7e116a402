#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/ChildProcess.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ChildRun RunChild(const fs::path& program, const std::vector<std::string>& arguments,
                  const std::string& stdinText, const std::vector<std::string>& environment) {
    static int runs = 0;
    const fs::path base =
        fs::temp_directory_path() /
        ("nelvara-child-" + std::to_string(ProcessID()) + "-" + std::to_string(++runs));
    const fs::path in = base.string() + ".in", out = base.string() + ".out",
                   err = base.string() + ".err";
    std::ofstream(in, std::ios::binary) << stdinText;

    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    std::vector<std::string> extra = environment;

    ChildRun run;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fds[] = {open(in.c_str(), O_RDONLY),
                           open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
                           open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600)};
        for (int i = 0; i < 3; ++i) {
            if (fds[i] < 0 || dup2(fds[i], i) < 0) _exit(127);
            close(fds[i]);
        }
        for (std::string& entry : extra) putenv(entry.data());
        execv(pointers[0], pointers.data());
        _exit(127);
    }
    if (pid > 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
        run.out = ReadAll(out);
        run.err = ReadAll(err);
    }
    std::error_code ignored;
    for (const fs::path& path : {in, out, err}) fs::remove(path, ignored);
    return run;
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
