// A program run on the headless back end in a folder of its own: a fresh copy of the library
// (a fresh instance of its module state), the test's terrain bitmap and the run's Error.log.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "main_window.h"
#include "platform/headless/headless.h"
#include "program_folder.h"

namespace skarrow::testing {

// A 24-bit bottom-up Windows bitmap, as the terrain tool writes them, whose pixel (x, y),
// counted from the top-left corner of the image, has the colour colour(x, y) as 0xRRGGBB
// (black without a colouring).
using Colouring = std::function<uint32_t(int32_t x, int32_t y)>;
std::vector<uint8_t> MakeBitmap(int32_t width, int32_t height, const Colouring& colour = {});
// The same bitmap with the header's width and height fields overwritten.
std::vector<uint8_t> WithHeaderSize(std::vector<uint8_t> bitmap, int32_t width, int32_t height);

// The terrain grid cell (x, y) as a little-endian word.
uint32_t Cell(const State& state, int32_t x, int32_t y);

class Program {
 public:
  using Library = ProgramFolder::Library;

  // The settings' terrain and log files and save folder, when relative, lie in the program's
  // folder ("-" for the log stays standard error).
  explicit Program(const std::vector<uint8_t>& bitmap, const Library& library = Library::Copy(),
                   Options settings = {});
  Program(const std::vector<uint8_t>& bitmap, Options settings)
      : Program(bitmap, Library::Copy(), std::move(settings)) {}
  // The program over a back end laid around its headless one (a recording or a replay), which
  // it owns; Machine() is still the headless one.
  using Wrap = std::function<std::unique_ptr<platform::Backend>(
      std::unique_ptr<platform::headless::HeadlessBackend>)>;
  Program(const std::vector<uint8_t>& bitmap, const Library& library, Options settings,
          const Wrap& wrap);
  ~Program();

  platform::headless::HeadlessBackend& Machine() { return *machine_; }
  MainWindow& Window() { return *window_; }
  State& Shared() { return window_->Shared(); }
  const std::string& Folder() const { return folder_.Path(); }

  // Runs the program from its load event to the process end and returns the exit status.
  int32_t Run();
  // Start-up and the frame loop's own set-up, so that frames can be run one at a time.
  void Start();
  // Runs frames; after a quit in them, runs the shutdown and returns the exit status; -1
  // otherwise.
  int32_t Frames(int32_t count = 1);
  // One pump point without a frame: what is due reaches the controls. Returns the exit status
  // as Frames does.
  int32_t Pump();
  // The time of the back end's clock, for scheduling input just before the next pump.
  uint32_t Now();

  // The log's lines, which must each end with a carriage return and line feed.
  std::vector<std::string> Log() const;
  // What the program wrote to standard error, each line ended by a line feed.
  std::string StandardError() const;

 private:
  ProgramFolder folder_;
  platform::headless::HeadlessBackend* machine_;
  std::unique_ptr<platform::Platform> platform_;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace skarrow::testing
