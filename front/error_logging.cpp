// Error logging: writes the lines of Error.log; a failure to write raises the platform's
// run-time error that names the log, for the caller to report.
#include "error_logging.h"

#include "platform/runtime_error.h"

namespace skarrow {

namespace {

std::string LogPath(platform::Host& host) { return host.AppPath() + "/Error.log"; }

std::string Stamp(platform::Host& host) { return host.Date() + ", " + host.Time(); }

// A failure names the log, so that whoever reports it can say what went wrong.
void Write(platform::Host& host, const std::string& text, bool append) {
  try {
    host.WriteTextLine(LogPath(host), text, append);
  } catch (const platform::RuntimeError& error) {
    throw platform::RuntimeError(error.Number(),
                                 "Error.log cannot be written: " + error.Description());
  }
}

}  // namespace

void StartLog(platform::Host& host) { Write(host, "Log started - " + Stamp(host), false); }

void LogLine(platform::Host& host, const std::string& text) { Write(host, text, true); }

void EndLog(platform::Host& host) { LogLine(host, "Log ended - " + Stamp(host)); }

}  // namespace skarrow
