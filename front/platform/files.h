// File services of the host: whole files read, lines written, files compared and listed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/readable_file.h"

namespace platform::detail {

// Reads up to count bytes from offset, going on after short and interrupted reads: the number
// read, fewer only where the file ends, or -1 with errno set when a read fails.
int64_t ReadFullyAt(int fd, void* bytes, size_t count, uint64_t offset);

// The file's raw bytes, or only its first maxBytes (fewer when the file is shorter); errors as
// ReadableFile's.
std::vector<uint8_t> ReadWholeFile(const std::string& path, size_t maxBytes);

// The text as one line: each control character (a line feed in a file's name, a terminal's
// escape sequence) written as \n, \r, \t or \xHH; every other byte as it is.
std::string OneLine(std::string_view text);

// Writes text as OneLine has it, followed by "\r\n", emptying the file first unless append.
// Only a regular file or the null device is written. Error 75 on failure, described as
// "Path/File access error: PATH (why)".
void WriteLine(const std::string& path, const std::string& text, bool append);

// True when a write to `written` (where a link is not followed) would reach the existing file
// `other` (links followed): one file under two names, or under one.
bool SameFile(const std::string& written, const std::string& other);

// The names in a folder, without "." and ".."; none when it cannot be read.
std::vector<std::string> FolderEntries(const std::string& folder);

}  // namespace platform::detail
