// A program run on the headless back end in a folder of its own.
#include "program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "error_logging.h"
#include "renderer.h"
#include "terrain/bitmap.h"

namespace skarrow::testing {

namespace {

// A file that cannot be opened gives an empty vector rather than an error, so a missing log reads
// as no lines.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Stores the lowest byte first whatever the host's order: 0x0102 becomes 02 01 00 00. The four
// bytes must already exist.
void PutLE32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

std::vector<uint8_t> MakeBitmap(int32_t width, int32_t height, const Colouring& colour) {
  terrain::Image image(width, height, terrain::Rgb{});
  if (colour) {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t rgb = colour(x, y);
        image.At(x, y) = terrain::Rgb{static_cast<uint8_t>(rgb >> 16),
                                      static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
      }
    }
  }
  return terrain::EncodeBitmap(image);
}

// Offsets 18 and 22 are the width and height in a Windows bitmap, after the 14-byte file header
// and the 4-byte header size. The pixel data stays as it was, so the header can be made to
// contradict it. A negative size is stored in two's complement.
std::vector<uint8_t> WithHeaderSize(std::vector<uint8_t> bitmap, int32_t width, int32_t height) {
  PutLE32(bitmap, 18, static_cast<uint32_t>(width));
  PutLE32(bitmap, 22, static_cast<uint32_t>(height));
  return bitmap;
}

uint32_t Cell(const State& state, int32_t x, int32_t y) {
  // Each cell takes four bytes, row by row: in a grid 100 wide, cell (3, 2) starts at byte 4 * (3
  // + 200) = 812.
  const size_t at = 4 * (static_cast<size_t>(x) + static_cast<size_t>(y) * state.Terrain.Size.Width);
  const uint8_t* cell = &state.Terrain[at];
  // The top byte is made unsigned before its shift, so that it does not pass through the sign bit
  // of an int.
  return cell[0] | cell[1] << 8 | cell[2] << 16 | static_cast<uint32_t>(cell[3]) << 24;
}

Program::Program(const std::vector<uint8_t>& bitmap, const Library& library, Options settings)
    : Program(bitmap, library, std::move(settings), {}) {}

Program::Program(const std::vector<uint8_t>& bitmap, const Library& library, Options settings,
                 const Wrap& wrap)
    : folder_(bitmap, library) {
  // The raw pointer is taken before ownership moves on to the wrapper or the platform; it stays
  // usable only while the back end's owner keeps it alive.
  auto owned = std::make_unique<platform::headless::HeadlessBackend>();
  machine_ = owned.get();
  machine_->SetProgramFolder(folder_.Path());
  // The clock moves on with every pump and flip, so that timed events come due.
  machine_->SetTimeSteps(1, 1);
  std::unique_ptr<platform::Backend> backend;
  if (wrap) {
    backend = wrap(std::move(owned));
  } else {
    backend = std::move(owned);
  }
  platform_ = std::make_unique<platform::Platform>(std::move(backend));
  // Relative names are rewritten before the settings move into the window: "a.log" becomes the
  // folder's path plus "/a.log". Empty names, absolute paths and the standard error marker pass
  // unchanged.
  for (std::string* file : {&settings.TerrainFile, &settings.LogFile, &settings.SaveFolder}) {
    if (!file->empty() && !file->starts_with('/') && *file != kLogOnStandardError) {
      *file = folder_.Path() + "/" + *file;
    }
  }
  window_ = std::make_unique<MainWindow>(*platform_, std::move(settings));
}

Program::~Program() = default;  // the window first, the folder last

int32_t Program::Run() { return window_->Run(); }

void Program::Start() {
  // This failure is not fatal to the test, so the loop is still set up after it.
  if (!window_->StartUp()) ADD_FAILURE() << "the start-up found no input";
  window_->BeginLoop();
}

// The quit request is tested after each frame, so a quit in the second of five frames skips the
// other three and runs the shutdown at once.
int32_t Program::Frames(int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    window_->RunFrame();
    if (window_->QuitRequested()) return window_->EndIt();
  }
  return -1;
}

int32_t Program::Pump() {
  window_->Pump();
  return window_->QuitRequested() ? window_->EndIt() : -1;
}

uint32_t Program::Now() { return machine_->Milliseconds(); }

// Reads the file afresh on each call and splits it after each line end, so "a\r\nb\r\n" gives two
// lines and no empty third. An unterminated tail fails the test but is still returned, so that its
// text can be compared.
std::vector<std::string> Program::Log() const {
  const std::vector<uint8_t> bytes = ReadAll(window_->Shared().Log.Path());
  const std::string text(bytes.begin(), bytes.end());
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "log line without a carriage return and line feed: " << text.substr(start);
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

std::string Program::StandardError() const {
  std::string text;
  for (const std::string& line : machine_->ErrorLines()) text += line + "\n";
  return text;
}

}  // namespace skarrow::testing
