// Error logging: owns the event log, Error.log in the program's folder unless the command line
// names another file; one line a start-up or shutdown step, each written by its own open,
// append and close.
#pragma once

#include <optional>
#include <string>

#include "options.h"
#include "platform/host.h"
#include "platform/runtime_error.h"

namespace skarrow {

inline constexpr const char* kDone = "    Done.";

// The log's path: the one given on the command line, or Error.log in the program's folder.
std::string LogPath(const Options& settings, platform::Host& host);

class Log {
 public:
  Log(platform::Host& host, std::string path);

  const std::string& Path() const { return path_; }
  // Starts a new log with the "Log started - " line.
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

  platform::Host& host_;
  std::string path_;
  std::optional<platform::RuntimeError> keptFailure_;
};

}  // namespace skarrow
