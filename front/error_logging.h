// Error logging: the event log, Error.log in the program's folder unless the command line names
// another file or standard error; one line a start-up or shutdown step, each written by its own
// open, append and close.
#pragma once

#include <string>

#include "declarations.h"

namespace skarrow {

// The log's file name on the command line that sends it to standard error instead.
inline constexpr const char* kLogOnStandardError = "-";

// The log's path: the one given on the command line, or Error.log in the program's folder.
std::string LogPath(State& state);
// True when the command line sends the log to standard error.
bool LogsToStandardError(const State& state);

// Starts a new log with the "Log started - " line. A log file that is another file of the
// game's (the terrain, or a file of the program's folder other than its own Error.log) is
// refused before a byte is written.
void StartLog(State& state);
// Appends text and a carriage return and line feed.
void LogLine(State& state, const std::string& text);
// Appends the "Log ended - " line.
void EndLog(State& state);

inline constexpr const char* kDone = "    Done.";

}  // namespace skarrow
