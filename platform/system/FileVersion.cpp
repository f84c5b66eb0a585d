#include "platform/system/FileVersion.h"

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace platform {
namespace {

constexpr char kSectionName[] = ".note.zolta.version";
constexpr char kNoteOwner[] = "Zolta";
constexpr uint32_t kNoteType = 1;
// Equals the largest value the 16-bit e_shnum field can hold; it bounds the loop and the vector.
constexpr std::size_t kMaxSections = 65535;

// Reads exactly size bytes at offset; false when the file is shorter.
bool ReadAt(std::ifstream& f, uint64_t offset, void* out, std::size_t size) {
  // Clears the eof or fail state that an earlier short read left; otherwise seekg would fail too.
  f.clear();
  f.seekg(std::streamoff(offset));
  if (!f) return false;
  f.read(static_cast<char*>(out), std::streamsize(size));
  return f.gcount() == std::streamsize(size);
}

// name is an offset into the section-name table. size is 0 for SHT_NOBITS sections, which take no
// bytes in the file.
struct Section {
  uint32_t name;
  uint64_t offset, size;
};

// The section headers of a little-endian ELF file (32- or 64-bit), with the index of the
// section-name table.
bool ReadSections(std::ifstream& f, std::vector<Section>* out, std::size_t* nameTable) {
  unsigned char ident[EI_NIDENT];
  // Only little-endian files are accepted, since the headers are read straight into the elf.h
  // structs.
  if (!ReadAt(f, 0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0 ||
      ident[EI_DATA] != ELFDATA2LSB)
    return false;
  uint64_t shoff;
  std::size_t shnum, shentsize, shstrndx;
  if (ident[EI_CLASS] == ELFCLASS64) {
    Elf64_Ehdr h;
    if (!ReadAt(f, 0, &h, sizeof h)) return false;
    shoff = h.e_shoff, shnum = h.e_shnum, shentsize = h.e_shentsize, shstrndx = h.e_shstrndx;
    // An entry smaller than the struct would make each read run into the next entry.
    if (shentsize < sizeof(Elf64_Shdr)) return false;
  } else if (ident[EI_CLASS] == ELFCLASS32) {
    Elf32_Ehdr h;
    if (!ReadAt(f, 0, &h, sizeof h)) return false;
    shoff = h.e_shoff, shnum = h.e_shnum, shentsize = h.e_shentsize, shstrndx = h.e_shstrndx;
    if (shentsize < sizeof(Elf32_Shdr)) return false;
  } else {
    return false;
  }
  // An offset of 0 means there is no section table, and the name-table index must fall inside the
  // table.
  if (shoff == 0 || shnum == 0 || shnum > kMaxSections || shstrndx >= shnum) return false;
  out->clear();
  for (std::size_t i = 0; i < shnum; ++i) {
    // The header's entry size is the stride, so entries larger than the struct are stepped over
    // correctly.
    uint64_t at = shoff + i * shentsize;
    if (ident[EI_CLASS] == ELFCLASS64) {
      Elf64_Shdr s;
      if (!ReadAt(f, at, &s, sizeof s)) return false;
      out->push_back({s.sh_name, s.sh_offset, s.sh_type == SHT_NOBITS ? 0 : s.sh_size});
    } else {
      Elf32_Shdr s;
      if (!ReadAt(f, at, &s, sizeof s)) return false;
      out->push_back({s.sh_name, s.sh_offset, s.sh_type == SHT_NOBITS ? 0 : s.sh_size});
    }
  }
  *nameTable = shstrndx;
  return true;
}

bool SectionNamed(std::ifstream& f, const Section& names, const Section& s, const char* want) {
  const std::size_t len = sizeof kSectionName;  // with the terminating NUL
  // The name must fit wholly inside the table. The wanted name is 19 characters plus its NUL, so
  // 20 bytes. With a table of 100 bytes and s.name at 90, only 10 bytes remain, so the section is
  // rejected. Comparing the NUL as well keeps a longer name with the same prefix from matching.
  if (s.name >= names.size || names.size - s.name < len) return false;
  char buf[sizeof kSectionName];
  return ReadAt(f, names.offset + s.name, buf, len) && std::memcmp(buf, want, len) == 0;
}

// The note: namesz, descsz, type, "Zolta\0" padded to 8, then four 32-bit numbers.
bool ReadNote(std::ifstream& f, const Section& s, uint32_t version[4]) {
  // The layout is a 12-byte note header, an 8-byte padded owner name and four 32-bit numbers, 36
  // bytes in all.
  struct {
    uint32_t namesz, descsz, type;
    char name[8];
    uint32_t desc[4];
  } note;
  if (s.size < sizeof note || !ReadAt(f, s.offset, &note, sizeof note)) return false;
  // namesz must equal the owner name with its NUL. A descsz larger than 16 is accepted, and the
  // extra bytes are ignored.
  if (note.namesz != sizeof kNoteOwner || note.descsz < sizeof note.desc ||
      note.type != kNoteType || std::memcmp(note.name, kNoteOwner, sizeof kNoteOwner) != 0)
    return false;
  std::memcpy(version, note.desc, sizeof note.desc);
  return true;
}

}  // namespace

std::string GetFileVersion(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::vector<Section> sections;
  std::size_t nameTable = 0;
  uint32_t v[4] = {0, 0, 0, 0};
  if (f && ReadSections(f, &sections, &nameTable)) {
    for (const Section& s : sections)
      if (SectionNamed(f, sections[nameTable], s, kSectionName) && ReadNote(f, s, v)) break;
  }
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." +
         std::to_string(v[3]);
}

}  // namespace platform
