// Program folders: a private temporary folder with the terrain and a copy of the library.
#include "program_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace skarrow::testing {

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so this one test covers both the open
  // and the write.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

// The name is matched with a zero byte on both sides, so a longer name that contains it is left
// alone. Its last letter becomes X, as in "Init" to "IniX", which keeps the file's length and
// offsets. The edit runs later, when a folder is built, hence the name is captured by value. The
// name must not be empty.
ProgramFolder::Library ProgramFolder::Library::Without(const std::string& name) {
  return Edited([name](std::vector<uint8_t> library) {
    const std::string needle = std::string(1, '\0') + name + std::string(1, '\0');
    auto at = library.begin();
    while ((at = std::search(at, library.end(), needle.begin(), needle.end())) != library.end()) {
      *(at + static_cast<std::ptrdiff_t>(name.size())) = 'X';
      at += static_cast<std::ptrdiff_t>(needle.size());
    }
    return library;
  });
}

ProgramFolder::ProgramFolder(const std::vector<uint8_t>& terrain, const Library& library) {
  std::string pattern = (fs::temp_directory_path() / "skarrow-program-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so it needs a writable buffer and the final
  // path is known only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  path_ = pattern;
  WriteAll(path_ + "/black.bmp", terrain);
  // An edit takes precedence over the missing flag.
  if (library.edit) {
    WriteAll(path_ + "/libGame.so", library.edit(ReadAll(SKARROW_GAME_LIBRARY)));
  } else if (!library.missing) {
    fs::copy_file(SKARROW_GAME_LIBRARY, path_ + "/libGame.so");
  }
}

ProgramFolder::~ProgramFolder() {
  // With an error code the removal reports failure without throwing from the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::vector<uint8_t> BuildTerrain() { return ReadAll(SKARROW_TERRAIN); }

}  // namespace skarrow::testing
