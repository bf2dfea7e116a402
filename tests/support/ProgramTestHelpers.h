#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

// Small helpers for the tests that run a program and look at what it wrote.
namespace testsupport {

// The whole file, byte for byte; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// text as one word for a POSIX shell, in single quotes.
std::string ShellQuote(const std::string& text);

// Polls condition until it holds, for at most limit; whether it came to hold.
bool Eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::seconds(5));

}  // namespace testsupport
