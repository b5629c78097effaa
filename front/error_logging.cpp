// Error logging: writes the lines of the event log; a failure to write raises the platform's
// run-time error that names the log, for the caller to report.
#include "error_logging.h"

#include <vector>

#include "platform/file_names.h"

namespace skarrow {

namespace {

constexpr const char* kLogFile = "Error.log";

std::string Stamp(platform::Host& host) { return host.Date() + ", " + host.Time(); }

}  // namespace

Log::Log(platform::Host& host, const Options& settings, std::string terrainPath)
    : host_(host),
      path_(settings.LogFile.empty() ? host.ProgramFolder() + "/" + kLogFile : settings.LogFile),
      toStandardError_(settings.LogFile == kLogOnStandardError),
      terrainPath_(std::move(terrainPath)) {}

// The first line would empty the file: refused when the file is the terrain or a file of the
// program's folder (the program, the library) other than that folder's own log.
void Log::RefuseFilesOfTheGame() {
  auto refuse = [this](const std::string& what) {
    std::string why = "Path/File access error: ";
    why.append(path_).append(" (").append(what).append(", which the log would overwrite)");
    throw platform::RuntimeError(platform::error::kPathAccess, why);
  };
  if (platform::SameFile(path_, terrainPath_)) refuse("the terrain");
  const std::string folder = host_.ProgramFolder();
  for (const std::string& name : platform::FolderEntries(folder)) {
    if (name != kLogFile && platform::SameFile(path_, folder + "/" + name)) {
      refuse("the program folder's " + name);
    }
  }
}

// A failure names the log, so that whoever reports it can say what went wrong.
void Log::Write(const std::string& text, bool append) {
  try {
    if (toStandardError_) {
      host_.WriteTextLineToStandardError(text);
    } else {
      if (!append) RefuseFilesOfTheGame();
      host_.WriteTextLine(path_, text, append);
    }
  } catch (const platform::RuntimeError& error) {
    // Built step by step: g++ 12 warns, wrongly, about a chain of + that starts with a literal.
    std::string description = "The log ";
    description.append(toStandardError_ ? "on standard error" : path_)
        .append(" cannot be written: ")
        .append(error.Description());
    throw platform::RuntimeError(error.Number(), description);
  }
}

void Log::Start() { Write("Log started - " + Stamp(host_), false); }

void Log::Line(const std::string& text) { Write(text, true); }

void Log::End() { Line("Log ended - " + Stamp(host_)); }

void Log::LineDuringPlay(const std::string& text) {
  try {
    Line(text);
  } catch (const platform::RuntimeError& error) {
    if (!keptFailure_) keptFailure_ = error;
  }
}

std::optional<std::string> Log::PathToRead() const {
  if (toStandardError_ || path_ == "/dev/null") return std::nullopt;
  return path_;
}

}  // namespace skarrow
