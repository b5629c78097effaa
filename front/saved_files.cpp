// Saved files: the save folder's place.
#include "saved_files.h"

namespace skarrow {

namespace {

bool Absolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::string DefaultSaveFolder(const char* xdgDataHome, const char* home) {
  if (Absolute(xdgDataHome)) return std::string(xdgDataHome) + "/skarrow";
  if (Absolute(home)) return std::string(home) + "/.local/share/skarrow";
  return {};
}

}  // namespace skarrow
