// A program folder of its own for one run of the program: the terrain as black.bmp beside the
// library, and whatever the run writes there (Error.log). A fresh copy of the library is a fresh
// instance of its module state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skarrow::testing {

class ProgramFolder {
 public:
  // A copy of the build's library, none, or a copy in which AdvancePState cannot be found.
  enum class Library { Copy, Missing, WithoutAdvancePState };

  // A new folder under the temporary folder; std::runtime_error when it cannot be made.
  explicit ProgramFolder(const std::vector<uint8_t>& terrain, Library library = Library::Copy);
  // Removes the folder and everything in it.
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The terrain that the build puts beside the program.
std::vector<uint8_t> BuildTerrain();

}  // namespace skarrow::testing
