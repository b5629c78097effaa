// Host services: the clock, random numbers, the local date and time, files, the message box,
// the cursor and screen, and shared libraries.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "platform/picture_header.h"
#include "platform/pixel_memory.h"
#include "platform/saved_file.h"

namespace platform {

namespace detail {
struct Core;
}  // namespace detail

// A picture read from a file: Width x Height words with the top row first.
struct Picture {
  std::shared_ptr<PixelMemory> Pixels;
  int32_t Width = 0;
  int32_t Height = 0;
};

class Host {
 public:
  explicit Host(std::shared_ptr<detail::Core> core);

  uint32_t Milliseconds();  // monotonic milliseconds
  void Sleep(uint32_t ms);  // lets about ms milliseconds of Milliseconds's clock pass
  float Random();             // uniform in [0, 1), 24 random bits, fixed start state
  void RestartRandom();       // back to the fixed start state, as a new run draws them
  std::string Date();      // the local date in the user's short date format
  std::string Time();      // the local time in the user's time format
  std::string Timestamp(); // the local date and time for a file's name: 2026-12-31_23-59-58
  std::string ProgramFolder();   // the program's folder, without a trailing separator

  // Raw bytes of a file, or only its first maxBytes (fewer when the file is shorter); error 53
  // when it does not exist, 75 when it cannot be read.
  std::vector<uint8_t> ReadFileBytes(const std::string& path,
                                     size_t maxBytes = std::numeric_limits<size_t>::max());
  // A terrain file's size from its first bytes, once they show a Windows bitmap or a PNG (a
  // PictureError otherwise); errors 53 and 75 as ReadFileBytes's.
  PictureSize ReadPictureSize(const std::string& path);
  // A terrain file's picture, a Windows bitmap or a PNG, in pixel memory of its own. The
  // headers are checked before the memory is taken or any pixel read: error 53 when the file
  // does not exist, 75 when it is no regular file or cannot be read, kInvalidArgument when it is
  // no picture that decodes (truncated, top-down, zero-sized), 7 naming the picture when its
  // memory cannot be had, status::kAborted when the program is asked to stop while the pixels
  // are read.
  Picture LoadPicture(const std::string& path);
  // Writes text and a carriage return and line feed, emptying the file first unless append;
  // control characters in the text are written escaped, so that it stays one line. Error 75
  // when the file cannot be opened or written.
  void WriteTextLine(const std::string& path, const std::string& text, bool append);
  // The same line on standard error instead of in a file, ended by a line feed alone. Error 75
  // when it cannot be written.
  void WriteTextLineToStandardError(const std::string& text);
  // True when a write to `written` (where a link is not followed) would reach the existing
  // file `other`: one file under two names, or under one.
  bool SameFile(const std::string& written, const std::string& other);
  // A new file in folder, never over another one, whole under its name or not there at all;
  // its path (see platform::SaveNewFile).
  std::string SaveNewFile(const std::string& folder, const std::string& stem,
                          const std::string& extension,
                          const std::function<void(FileWriter&)>& write);
  // The names in a folder, without "." and ".."; none when it cannot be read.
  std::vector<std::string> FolderEntries(const std::string& folder);

  void ShowMessage(const std::string& text);  // OK button only; returns when closed
  // One line on the program's standard error, for what the user must hear of outside the log;
  // control characters written escaped, as in WriteTextLine.
  void WriteErrorLine(const std::string& text);
  void PlaceCursor(int32_t x, int32_t y);   // screen pixels
  int32_t ScreenWidth();
  int32_t ScreenHeight();

  // A shared library by absolute path (error 48) and a function in it (error 453).
  void* OpenLibrary(const std::string& path);
  void* FindFunction(void* library, const std::string& name);

 private:
  std::shared_ptr<detail::Core> core_;
};

}  // namespace platform
