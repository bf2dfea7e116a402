#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

// Reading a library file's headers and tables as the export-table readers do, on every platform.
namespace testsupport {

// The whole file; throws when it cannot be read.
inline std::vector<char> ReadBinaryFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The T stored at offset, copied out so that no alignment is assumed; throws "truncated KIND
// file" when it runs past the end.
template <class T>
T ReadAt(const std::vector<char>& file, std::size_t offset, const char* kind) {
    if (offset + sizeof(T) > file.size()) {
        throw std::runtime_error(std::string("truncated ") + kind + " file");
    }
    T value;
    std::memcpy(&value, file.data() + offset, sizeof(T));
    return value;
}

}  // namespace testsupport
