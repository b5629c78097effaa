// The program's one window, its message pump, and the host services around it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

using WindowHandle = int32_t;

class Window {
 public:
  WindowHandle Handle() const;
  void Show();
  // Pumps the pending messages: runs the input callbacks of every signalled event, once per
  // signal, and the paint, focus-gained and close handlers.
  void DoEvents();

  std::function<void()> OnPaint;
  std::function<void()> OnFocusGained;
  std::function<void()> OnClose;
};

class Host {
 public:
  uint32_t timeGetTime();  // monotonic milliseconds
  float Rnd();             // uniform in [0, 1), 24 random bits, fixed start state
  std::string Date();      // the local date in the user's short date format
  std::string Time();      // the local time in the user's time format
  std::string AppPath();   // the program's folder, without a trailing separator

  // Raw bytes of a file; error 53 when it does not exist, 75 when it cannot be read.
  std::vector<uint8_t> ReadFileBytes(const std::string& path);
  // Writes text and a carriage return and line feed, emptying the file first unless append.
  void WriteTextLine(const std::string& path, const std::string& text, bool append);

  void MessageBox(const std::string& text);  // OK button only; returns when closed
  void SetCursorPos(int32_t x, int32_t y);   // screen pixels
  int32_t ScreenWidth();
  int32_t ScreenHeight();

  // A shared library by absolute path (error 48) and a function in it (error 453).
  void* LoadLibrary(const std::string& path);
  void* GetProcAddress(void* library, const std::string& name);

  [[noreturn]] void EndProcess(int32_t status);
};

}  // namespace platform
