/*
 * Lists the exported names of a 64-bit ELF library by going through its section headers to the
 * dynamic symbol table. Each symbol holds only an offset into a string table, so the two sections
 * are read together. The file is read as data and never loaded, so none of its code runs.
 */
#include <elf.h>

#include <cstring>

#include "tests/support/BinaryFile.h"
#include "tests/support/ExportTable.h"

namespace testsupport {
namespace {

constexpr const char* kKind = "ELF";

template <class T>
T At(const std::vector<char>& file, std::size_t offset) {
    return ReadAt<T>(file, offset, kKind);
}

}  // namespace

std::vector<std::string> ExportedNames(const std::filesystem::path& library) {
    const std::vector<char> file = ReadBinaryFile(library);
    const auto header = At<Elf64_Ehdr>(file, 0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        throw std::runtime_error(library.string() + " is not a 64-bit ELF file");
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const auto section = At<Elf64_Shdr>(file, header.e_shoff + i * header.e_shentsize);
        if (section.sh_type != SHT_DYNSYM) continue;
        // For a symbol table, sh_link is the index of the section that holds its names.
        const auto strings =
            At<Elf64_Shdr>(file, header.e_shoff + section.sh_link * header.e_shentsize);
        // Entry 0 is the null symbol; undefined symbols are imports, not exports.
        for (std::size_t j = 1; j < section.sh_size / sizeof(Elf64_Sym); ++j) {
            const auto symbol = At<Elf64_Sym>(file, section.sh_offset + j * sizeof(Elf64_Sym));
            const int binding = ELF64_ST_BIND(symbol.st_info);
            // Weak definitions count as exports, since the dynamic linker binds to them too; local
            // symbols do not.
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) {
                continue;
            }
            const std::size_t name = strings.sh_offset + symbol.st_name;
            // This check also keeps file.size() - name below from wrapping around, and strnlen
            // then stops at the file's end if a name has no terminator.
            if (name >= file.size()) throw std::runtime_error("truncated ELF file");
            names.emplace_back(file.data() + name, strnlen(file.data() + name, file.size() - name));
        }
    }
    return names;
}

}  // namespace testsupport
