// Error logging: writes the lines of Error.log; a failure to write raises the platform's
// run-time error to the caller.
#include "error_logging.h"

namespace skarrow {

namespace {

std::string LogPath(platform::Host& host) { return host.AppPath() + "/Error.log"; }

std::string Stamp(platform::Host& host) { return host.Date() + ", " + host.Time(); }

}  // namespace

void StartLog(platform::Host& host) {
  host.WriteTextLine(LogPath(host), "Log started - " + Stamp(host), false);
}

void LogLine(platform::Host& host, const std::string& text) {
  host.WriteTextLine(LogPath(host), text, true);
}

void EndLog(platform::Host& host) { LogLine(host, "Log ended - " + Stamp(host)); }

}  // namespace skarrow
