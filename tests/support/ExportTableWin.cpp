/*
 * Lists the names in a 64-bit Windows DLL's export directory by following its headers from the DOS
 * header to the NT headers and on to the directory. The file is read as data and not loaded, so
 * its image addresses are turned into file offsets through the section headers.
 */
#include <windows.h>

#include <cstring>

#include "tests/support/BinaryFile.h"
#include "tests/support/ExportTable.h"

namespace testsupport {
namespace {

constexpr const char* kKind = "PE";

template <class T>
T At(const std::vector<char>& file, std::size_t offset) {
    return ReadAt<T>(file, offset, kKind);
}

}  // namespace

std::vector<std::string> ExportedNames(const std::filesystem::path& library) {
    const std::vector<char> file = ReadBinaryFile(library);
    const auto dos = At<IMAGE_DOS_HEADER>(file, 0);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE) throw std::runtime_error("not a PE file");
    const auto nt = At<IMAGE_NT_HEADERS64>(file, dos.e_lfanew);
    if (nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        throw std::runtime_error(library.string() + " is not a 64-bit PE file");
    }
    const IMAGE_DATA_DIRECTORY directory =
        nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    // A library without an export directory is valid and simply exports nothing.
    if (directory.VirtualAddress == 0) return {};

    // Addresses in the directory are relative to the loaded image; the sections map them back
    // to places in the file.
    const std::size_t sections = dos.e_lfanew + offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                                 nt.FileHeader.SizeOfOptionalHeader;
    auto fileOffset = [&](DWORD address) -> std::size_t {
        for (WORD i = 0; i < nt.FileHeader.NumberOfSections; ++i) {
            const auto section =
                At<IMAGE_SECTION_HEADER>(file, sections + i * sizeof(IMAGE_SECTION_HEADER));
            if (address >= section.VirtualAddress &&
                address < section.VirtualAddress + section.Misc.VirtualSize) {
                // With a section at address 0x1000 whose data starts at 0x400 in the file, address
                // 0x1010 is found at 0x410.
                return address - section.VirtualAddress + section.PointerToRawData;
            }
        }
        throw std::runtime_error("an export address outside every section");
    };
    const auto exports = At<IMAGE_EXPORT_DIRECTORY>(file, fileOffset(directory.VirtualAddress));
    std::vector<std::string> names;
    // Functions exported by ordinal alone have no entry among the names, so they are not listed.
    for (DWORD i = 0; i < exports.NumberOfNames; ++i) {
        // Two lookups: AddressOfNames leads to an array, and each of its elements is again an
        // image address, that of the name's text.
        const std::size_t name =
            fileOffset(At<DWORD>(file, fileOffset(exports.AddressOfNames) + i * sizeof(DWORD)));
        names.emplace_back(file.data() + name, strnlen(file.data() + name, file.size() - name));
    }
    return names;
}

}  // namespace testsupport
