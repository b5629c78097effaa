// The one run-time error type of the program: a number and a description.
// Every platform operation that fails throws it; the program's error trap catches it.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace platform {

class RuntimeError : public std::exception {
 public:
  RuntimeError(int32_t number, std::string description)
      : number_(number), description_(std::move(description)) {}

  int32_t Number() const noexcept { return number_; }
  const std::string& Description() const noexcept { return description_; }
  const char* what() const noexcept override { return description_.c_str(); }

 private:
  int32_t number_;
  std::string description_;
};

// Status numbers the program reports and tests for, in the log as signed 32-bit numbers.
namespace status {
inline constexpr int32_t kGeneric = static_cast<int32_t>(0x80004005);
inline constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057);
// The display cannot show a picture now (the window minimised or hidden): the frame is dropped.
inline constexpr int32_t kDisplayLost = static_cast<int32_t>(0x887601C2);
// The display's connection failed for good.
inline constexpr int32_t kConnectionLost = static_cast<int32_t>(0x800704D4);
// A long operation given up because the program was asked to stop (a signal): no failure.
inline constexpr int32_t kAborted = static_cast<int32_t>(0x80004004);
}  // namespace status

// Classic run-time error numbers of the program.
namespace error {
inline constexpr int32_t kInvalidCall = 5;      // "Invalid procedure call or argument"
inline constexpr int32_t kOverflow = 6;         // "Overflow"
inline constexpr int32_t kOutOfMemory = 7;      // "Out of memory"
inline constexpr int32_t kSubscript = 9;        // "Subscript out of range"
inline constexpr int32_t kDllLoad = 48;         // "Error in loading DLL"
inline constexpr int32_t kFileNotFound = 53;    // "File not found"
inline constexpr int32_t kInputPastEnd = 62;    // "Input past end of file"
inline constexpr int32_t kPathAccess = 75;      // "Path/File access error"
inline constexpr int32_t kInvalidFileFormat = 321;  // "Invalid file format"
inline constexpr int32_t kEntryPoint = 453;     // "Can't find DLL entry point NAME in Game"
}  // namespace error

}  // namespace platform
