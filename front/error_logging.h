// Error logging: the event log Error.log in the program's folder, one line a start-up or
// shutdown step, each line written by its own open, append and close.
#pragma once

#include <string>

#include "platform/host.h"

namespace skarrow {

// Starts a new log with the "Log started - " line.
void StartLog(platform::Host& host);
// Appends text and a carriage return and line feed.
void LogLine(platform::Host& host, const std::string& text);
// Appends the "Log ended - " line.
void EndLog(platform::Host& host);

inline constexpr const char* kDone = "    Done.";

}  // namespace skarrow
