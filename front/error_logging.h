// Error logging: the event log, Error.log in the program's folder unless the command line names
// another file; one line a start-up or shutdown step, each written by its own open, append and
// close.
#pragma once

#include <string>

#include "declarations.h"

namespace skarrow {

// The log's path: the one given on the command line, or Error.log in the program's folder.
std::string LogPath(State& state);

// Starts a new log with the "Log started - " line.
void StartLog(State& state);
// Appends text and a carriage return and line feed.
void LogLine(State& state, const std::string& text);
// Appends the "Log ended - " line.
void EndLog(State& state);

inline constexpr const char* kDone = "    Done.";

}  // namespace skarrow
