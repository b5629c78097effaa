// Host services: the clock, random numbers, the local date and time, the stop request, files,
// the message box, standard error and shared libraries.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "platform/saved_file.h"

namespace platform {

namespace detail {
struct Core;
}  // namespace detail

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
  // True once a signal (SIGINT, SIGTERM, SIGHUP) has asked the program to stop, for a long
  // operation to give up; may be asked from any thread.
  bool StopRequested();

  // Raw bytes of a file, or only its first maxBytes (fewer when the file is shorter); error 53
  // when it does not exist, 75 when it cannot be read.
  std::vector<uint8_t> ReadFileBytes(const std::string& path,
                                     size_t maxBytes = std::numeric_limits<size_t>::max());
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

  // A shared library by absolute path (error 48) and a function in it (error 453).
  void* OpenLibrary(const std::string& path);
  void* FindFunction(void* library, const std::string& name);

 private:
  std::shared_ptr<detail::Core> core_;
};

}  // namespace platform
