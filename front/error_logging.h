// Error logging: owns the event log, Error.log in the program's folder unless the command line
// names another file or standard error; one line a start-up or shutdown step, each written by
// its own open, append and close.
#pragma once

#include <optional>
#include <string>

#include "options.h"
#include "platform/host.h"
#include "platform/runtime_error.h"

namespace skarrow {

inline constexpr const char* kDone = "    Done.";
// The log's file name on the command line that sends it to standard error instead.
inline constexpr const char* kLogOnStandardError = "-";

class Log {
 public:
  // The log of the command line's settings: its file, or Error.log in the program's folder, or
  // standard error. terrainPath is the file it must never overwrite, with those of the program's
  // folder.
  Log(platform::Host& host, const Options& settings, std::string terrainPath);

  const std::string& Path() const { return path_; }
  bool ToStandardError() const { return toStandardError_; }
  // The log's path for the player to read afterwards; none when it goes to standard error or to
  // the null device.
  std::optional<std::string> PathToRead() const;
  // Starts a new log with the "Log started - " line. A log file that is another file of the
  // game's (the terrain, or a file of the program's folder other than its own Error.log) is
  // refused before a byte is written.
  void Start();
  // Appends text and a carriage return and line feed. A failure raises the run-time error that
  // names the log.
  void Line(const std::string& text);
  // Appends the "Log ended - " line.
  void End();
  // A line written while the game plays: its failure neither stops the frame nor is lost, the
  // first one is kept for the end of the run to report.
  void LineDuringPlay(const std::string& text);
  const std::optional<platform::RuntimeError>& KeptFailure() const { return keptFailure_; }

 private:
  void Write(const std::string& text, bool append);
  void RefuseFilesOfTheGame();

  platform::Host& host_;
  std::string path_;
  bool toStandardError_;
  std::string terrainPath_;
  std::optional<platform::RuntimeError> keptFailure_;
};

}  // namespace skarrow
