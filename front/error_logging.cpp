// Error logging: writes the lines of the event log; a failure to write raises the platform's
// run-time error that names the log, for the caller to report.
#include "error_logging.h"

namespace skarrow {

std::string LogPath(const Options& settings, platform::Host& host) {
  return settings.LogFile.empty() ? host.AppPath() + "/Error.log" : settings.LogFile;
}

Log::Log(platform::Host& host, std::string path) : host_(host), path_(std::move(path)) {}

// A failure names the log, so that whoever reports it can say what went wrong.
void Log::Write(const std::string& text, bool append) {
  try {
    host_.WriteTextLine(path_, text, append);
  } catch (const platform::RuntimeError& error) {
    // Built step by step: g++ 12 warns, wrongly, about a chain of + that starts with a literal.
    std::string description = "The log ";
    description.append(path_).append(" cannot be written: ").append(error.Description());
    throw platform::RuntimeError(error.Number(), description);
  }
}

void Log::Start() { Write("Log started - " + host_.Date() + ", " + host_.Time(), false); }

void Log::Line(const std::string& text) { Write(text, true); }

void Log::End() { Line("Log ended - " + host_.Date() + ", " + host_.Time()); }

void Log::LineDuringPlay(const std::string& text) {
  try {
    Line(text);
  } catch (const platform::RuntimeError& error) {
    if (!keptFailure_) keptFailure_ = error;
  }
}

}  // namespace skarrow
