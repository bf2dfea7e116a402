/*
 * Runs a program with CreateProcessW, building the single command line and the environment block
 * that Windows takes in place of lists. RunChild and RunChildIntoClosingPipe both lead to Run,
 * which feeds standard input from a temporary file and collects standard error, and output unless
 * it is piped, from others. Each attempt opens its own handles and closes them before the next;
 * the files are read and removed after the last one. When there is no exit status, the reason is
 * added to the error text.
 */
#include <windows.h>

#include <atomic>
#include <cwctype>
#include <fstream>
#include <sstream>

#include "host/core/WideText.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ProgramTestHelpers.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// One argument as the C runtime splits a command line: quoted when it holds blanks or quotes,
// backslashes doubled only where they precede a quote.
std::wstring Quote(const std::wstring& argument) {
    // An empty argument has to be quoted too, or it would vanish from the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Only now is it known what the backslashes precede. Before a quote each is doubled and
        // one more escapes the quote, so a\"b becomes "a\\\"b"; before another character they stay
        // as they are, so C:\a b becomes "C:\a b".
        quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, L'\\');
    return quoted + L"\"";
}

// The name of an environment entry, upper-cased, as Windows compares names.
std::wstring EntryName(const std::wstring& entry) {
    // The search starts at 1 because Windows keeps entries such as "=C:=C:\dir", whose names begin
    // with "="; this one's name is "=C:".
    std::wstring name = entry.substr(0, entry.find(L'=', 1));
    for (wchar_t& c : name) c = towupper(c);
    return name;
}

// This process's environment with the extra entries in place of those of the same names, as
// CreateProcessW takes it.
std::wstring EnvironmentBlock(const std::vector<std::string>& extra) {
    std::vector<std::wstring> entries;
    for (const std::string& entry : extra) entries.push_back(host::WideFromUTF8(entry));
    std::wstring block;
    wchar_t* own = GetEnvironmentStringsW();
    // The block is a run of null-terminated strings with an empty one at its end, so each step
    // goes past a string and its terminator.
    for (const wchar_t* entry = own; entry && *entry; entry += wcslen(entry) + 1) {
        bool replaced = false;
        for (const std::wstring& added : entries) replaced |= EntryName(added) == EntryName(entry);
        if (replaced) continue;
        block += entry;
        block += L'\0';
    }
    if (own) FreeEnvironmentStringsW(own);
    for (const std::wstring& entry : entries) {
        block += entry;
        block += L'\0';
    }
    // The second null in a row marks the end of the block.
    block += L'\0';
    return block;
}

// Opens a file with a handle that the child can inherit, which its standard streams need. Writing
// creates the file or empties it, so a second attempt does not keep output of the first. The
// result is INVALID_HANDLE_VALUE on failure, which Run checks.
HANDLE OpenInherited(const fs::path& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    return CreateFileW(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Standard output goes to a file, or into a pipe of which keep bytes are read before it is
// closed, when intoPipe.
ChildRun Run(const fs::path& program, const std::vector<std::string>& arguments,
             const std::string& stdinText, const std::vector<std::string>& environment,
             bool intoPipe, std::size_t keep) {
    static std::atomic<int> runs{0};
    const fs::path base =
        fs::temp_directory_path() /
        ("nelvara-child-" + std::to_string(ProcessID()) + "-" + std::to_string(++runs));
    const fs::path in = base.wstring() + L".in", out = base.wstring() + L".out",
                   err = base.wstring() + L".err";
    std::ofstream(in, std::ios::binary) << stdinText;

    const std::wstring application = fs::path(program).make_preferred().wstring();
    // CreateProcessW passes the command line on as it is, so the program's name has to be put
    // first for the child to find it as argv[0].
    std::wstring commandLine = Quote(application);
    for (const std::string& argument : arguments)
        commandLine += L" " + Quote(host::WideFromUTF8(argument));
    // Kept in a variable that is not const, like commandLine, because CreateProcessW takes both
    // through pointers to writable memory.
    std::wstring block = EnvironmentBlock(environment);

    // Under Wine a process now and then fails to start, or ends in its DLLs' start-up before
    // any of the program runs (STATUS_DLL_INIT_FAILED), when many start at once. That is no
    // result of the program's: it is started once more, and what happened is said in its error.
    constexpr DWORD kDllInitFailed = 0xC0000142u;
    ChildRun run;
    std::string why;
    for (int attempt = 0; attempt < 2; ++attempt) {
        HANDLE reader = INVALID_HANDLE_VALUE, writer = INVALID_HANDLE_VALUE;
        if (intoPipe) {
            SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
            if (CreatePipe(&reader, &writer, &inherit, 0)) {
                // The child must not inherit the read end: with a copy of its own, the pipe would
                // still have a reader after this process closes its end.
                SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
            } else {
                // With no pipe, the invalid writer makes the check of the handles below fail, so
                // nothing is started.
                reader = writer = INVALID_HANDLE_VALUE;
            }
        }
        HANDLE handles[] = {OpenInherited(in, false), intoPipe ? writer : OpenInherited(out, true),
                            OpenInherited(err, true)};
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = handles[0];
        startup.hStdOutput = handles[1];
        startup.hStdError = handles[2];
        PROCESS_INFORMATION process{};
        const bool opened = handles[0] != INVALID_HANDLE_VALUE &&
                            handles[1] != INVALID_HANDLE_VALUE &&
                            handles[2] != INVALID_HANDLE_VALUE;
        bool again = false;
        if (!opened) {
            why =
                "its standard streams could not be opened: error " + std::to_string(GetLastError());
        } else if (!CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                   CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &startup,
                                   &process)) {
            why = "it did not start: error " + std::to_string(GetLastError());
            again = true;
        } else {
            if (intoPipe) {
                // The child has its own copy by now. With this one closed, reading ends when the
                // child does; the entry in handles is the same handle, so it is marked invalid to
                // keep the cleanup from closing it twice.
                CloseHandle(writer);
                handles[1] = INVALID_HANDLE_VALUE;
                std::string kept(keep, '\0');
                DWORD got = 0, n = 0;
                // A read may bring fewer bytes than asked for, so it goes on until keep is reached
                // or the pipe ends. The "::" picks the Windows call over this namespace's own
                // ReadFile.
                while (got < keep &&
                       ::ReadFile(reader, kept.data() + got, static_cast<DWORD>(keep - got), &n,
                                  nullptr) &&
                       n > 0) {
                    got += n;
                }
                run.out = kept.substr(0, got);
            }
            // Closed before the wait, so that a child with more to write gets an error and does
            // not block on a full pipe that nobody empties.
            if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
            reader = INVALID_HANDLE_VALUE;
            WaitForSingleObject(process.hProcess, INFINITE);
            DWORD code = 0;
            if (!GetExitCodeProcess(process.hProcess, &code)) {
                why = "its exit status could not be read: error " + std::to_string(GetLastError());
            } else if (code >= 0xC0000000u) {
                // An exception's code (0xC0000005 and the like) is no exit status.
                std::ostringstream hex;
                hex << std::hex << code;
                why = "it ended with exception code 0x" + hex.str();
                // Only the failed start-up is tried again; another exception code, such as
                // 0xC0000005, is taken as the program's own end and leaves status at -1.
                again = code == kDllInitFailed;
            } else {
                run.status = static_cast<int>(code);
            }
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
        // The files were opened without sharing for deletion, so they could not be removed below
        // while these handles were open.
        for (HANDLE handle : handles) {
            if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        }
        if (reader != INVALID_HANDLE_VALUE) CloseHandle(reader);
        if (!again) break;
    }
    if (!intoPipe) run.out = ReadFile(out);
    run.err = ReadFile(err);
    // Each search begins at the start again, so "\r\r\n" shrinks to "\r\n" and then to "\n". A
    // "\r" with no "\n" after it stays.
    for (std::size_t at; (at = run.err.find("\r\n")) != std::string::npos;) run.err.erase(at, 1);
    if (run.status == -1) run.err += "(the child gave no exit status: " + why + ")\n";
    std::error_code ignored;
    for (const fs::path& path : {in, out, err}) fs::remove(path, ignored);
    return run;
}

}  // namespace

ChildRun RunChild(const fs::path& program, const std::vector<std::string>& arguments,
                  const std::string& stdinText, const std::vector<std::string>& environment) {
    return Run(program, arguments, stdinText, environment, false, 0);
}

ChildRun RunChildIntoClosingPipe(const fs::path& program, const std::vector<std::string>& arguments,
                                 std::size_t keep, const std::vector<std::string>& environment) {
    return Run(program, arguments, "", environment, true, keep);
}

bool HasPosixShell() {
    return false;
}

fs::path SelfPath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A path that does not fit is cut and the buffer's size comes back, so only a smaller n
        // means that the whole path is there. Otherwise the buffer doubles, from 260 characters to
        // 520 and on.
        if (n < buffer.size()) return fs::path(buffer.substr(0, n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string ProgramFileName(const std::string& name) {
    return name + ".exe";
}

long ProcessID() {
    return static_cast<long>(GetCurrentProcessId());
}

}  // namespace testsupport
