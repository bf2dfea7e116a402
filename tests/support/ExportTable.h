#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// The names a shared library exports, read from the file's own tables: the dynamic symbols it
// defines (ELF) or its export directory (a Windows DLL). Throws std::runtime_error when the file
// is not a library of this platform's format.
namespace testsupport {

std::vector<std::string> ExportedNames(const std::filesystem::path& library);

}  // namespace testsupport
