// File services shared by the host and the display.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace platform::detail {

// The file's raw bytes, or only its first maxBytes (fewer when the file is shorter). Error 53
// when it does not exist, 75 when it cannot be read; the description names operation.
std::vector<uint8_t> ReadWholeFile(const std::string& path, const char* operation,
                                   size_t maxBytes = std::numeric_limits<size_t>::max());

// Writes text followed by "\r\n", emptying the file first unless append. Error 75 on failure.
void WriteLine(const std::string& path, const std::string& text, bool append, const char* operation);

}  // namespace platform::detail
