// What the platform's file services share: reads and writes that go on after short and
// interrupted calls, and the lines written into files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/readable_file.h"

namespace platform::detail {

// Reads up to count bytes from offset, going on after short and interrupted reads: the number
// read, fewer only where the file ends, or -1 with errno set when a read fails.
int64_t ReadFullyAt(int fd, void* bytes, size_t count, uint64_t offset);

// Writes all count bytes, going on after partial and interrupted writes; false with errno set
// when the system refuses the rest (ENOSPC when it takes nothing without saying why).
bool WriteFully(int fd, const void* bytes, size_t count);

// The text as one line: each control character (a line feed in a file's name, a terminal's
// escape sequence) written as \n, \r, \t or \xHH; every other byte as it is.
std::string OneLine(std::string_view text);

// Writes text as OneLine has it, followed by "\r\n", emptying the file first unless append.
// Only a regular file or the null device is written. Error 75 on failure, described as
// "Path/File access error: PATH (why)".
void WriteLine(const std::string& path, const std::string& text, bool append);

}  // namespace platform::detail
