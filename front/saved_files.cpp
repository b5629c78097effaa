// Saved files: the save folder's place, and the saves that write into it.
#include "saved_files.h"

#include <functional>

#include "pictures/picture_writer.h"
#include "platform/runtime_error.h"
#include "platform/screen.h"

namespace skarrow {

namespace {

// Chooses the default save folder and writes screenshots and terrains into a folder the caller
// passes. Both kinds of save go through Save, which takes the picture writer as a callback and
// turns success or a RuntimeError into a note. An empty folder, which DefaultSaveFolder returns
// when neither variable is absolute, is reported like a failed write.
bool Absolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string Capitalised(std::string word) {
  // Only ASCII a to z change: 's' is 115, and 115 - 32 = 83 is 'S'.
  if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = static_cast<char>(word[0] - 32);
  return word;
}

void Save(const char* what, const std::string& stem, const char* extension,
          const std::string& folder, platform::Host& host, Note& note,
          const std::function<void(platform::FileWriter&)>& write) {
  const uint32_t now = host.Milliseconds();
  try {
    // Thrown inside the try so that the catch below reports it in the note and on the error line.
    if (folder.empty()) {
      throw platform::RuntimeError(platform::error::kPathAccess,
                                   "no folder for saved files (give one with --save-dir)");
    }
    const std::string path = host.SaveNewFile(folder, stem + "-" + host.Timestamp(), extension,
                                              write);
    ShowNote(note, Capitalised(what) + " saved: " + path, now);
  } catch (const platform::RuntimeError& error) {
    ShowNote(note, Capitalised(what) + " not saved: " + error.Description(), now);
    host.WriteErrorLine(std::string("Skarrow: the ") + what + " cannot be saved: " +
                        error.Description());
  }
}

}  // namespace

std::string DefaultSaveFolder(const char* xdgDataHome, const char* home) {
  // An empty or relative first value falls through to home: "data" and "/home/x" give
  // "/home/x/.local/share/skarrow".
  if (Absolute(xdgDataHome)) return std::string(xdgDataHome) + "/skarrow";
  if (Absolute(home)) return std::string(home) + "/.local/share/skarrow";
  return {};
}

void SaveScreenshot(const std::vector<uint32_t>& picture, const std::string& folder,
                    platform::Host& host, Note& note) {
  // The picture must hold 640 x 480 = 307200 pixels, since the writer gets only its pointer and
  // the screen's fixed size.
  Save("screenshot", "screenshot", ".png", folder, host, note, [&](platform::FileWriter& out) {
    pictures::WritePng(out, picture.data(), platform::Screen::kWidth, platform::Screen::kHeight);
  });
}

void SaveTerrain(const Terrain& terrain, const std::string& folder, platform::Host& host,
                 Note& note) {
  Save("terrain", "terrain", ".bmp", folder, host, note, [&](platform::FileWriter& out) {
    pictures::WriteBitmap(out, terrain.Memory->Data(), terrain.Size.Width, terrain.Size.Height);
  });
}

}  // namespace skarrow
