// A program folder of its own for one run of the program: the terrain as black.bmp beside the
// library, and whatever the run writes there (Error.log). A fresh copy of the library is a fresh
// instance of its module state.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace skarrow::testing {

class ProgramFolder {
 public:
  // What the folder holds as libGame.so: the build's library passed through an edit, an
  // unchanged copy, or no file at all.
  struct Library {
    using Edit = std::function<std::vector<uint8_t>(std::vector<uint8_t>)>;
    static Library Copy() { return {}; }
    static Library Missing() { return {true, {}}; }
    // The library with one export renamed, so that looking that name up fails.
    static Library Without(const std::string& name);
    static Library Edited(Edit edit) { return {false, std::move(edit)}; }

    bool missing = false;
    Edit edit;  // none: an unchanged copy
  };

  // A new folder under the temporary folder; std::runtime_error when it cannot be made.
  explicit ProgramFolder(const std::vector<uint8_t>& terrain,
                         const Library& library = Library::Copy());
  // Removes the folder and everything in it.
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The build's default terrain: the generator's own copy, never the program folder's black.bmp,
// which may be a player's.
std::vector<uint8_t> BuildTerrain();

}  // namespace skarrow::testing
