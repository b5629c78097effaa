// A program run on the headless back end in a folder of its own.
#include "program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace skarrow::testing {

namespace {

namespace fs = std::filesystem;

// Writes the low count bytes of value, lowest first: 0x806040 with a count of 3 becomes 40 60 80.
// The vector must already reach offset + count, as nothing here grows it.
void PutLE(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A file that cannot be opened reads as empty, so Log() gives no lines when there is no log.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

Library Library::Without(const std::string& name) {
  return Edited([name](std::vector<uint8_t> library) {
    // The zero bytes on both sides restrict the match to a whole string, so a longer name that
    // merely contains this one stays as it is.
    const std::string needle = std::string(1, '\0') + name + std::string(1, '\0');
    auto at = library.begin();
    while ((at = std::search(at, library.end(), needle.begin(), needle.end())) != library.end()) {
      *(at + static_cast<std::ptrdiff_t>(name.size())) = 'X';
      // The match's last letter is overwritten in place, "abc" becoming "abX", so the library
      // keeps its length and every offset in it stays valid.
      at += static_cast<std::ptrdiff_t>(needle.size());
    }
    return library;
  });
}

std::vector<uint8_t> MakeBitmap(int32_t width, int32_t height, const Colouring& colour) {
  // Bitmap rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes 18 /
  // 4 * 4 = 16.
  const int32_t rowBytes = (width * 3 + 3) / 4 * 4;
  const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * height);
  std::vector<uint8_t> bytes(54 + pixelBytes, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutLE(bytes, 2, 54 + pixelBytes, 4);
  PutLE(bytes, 10, 54, 4);
  PutLE(bytes, 14, 40, 4);
  PutLE(bytes, 18, static_cast<uint32_t>(width), 4);
  PutLE(bytes, 22, static_cast<uint32_t>(height), 4);
  PutLE(bytes, 26, 1, 2);
  PutLE(bytes, 28, 24, 2);
  PutLE(bytes, 34, pixelBytes, 4);
  // Without a colouring the pixels stay zero, which is black.
  if (!colour) return bytes;
  for (int32_t y = 0; y < height; ++y) {
    // Rows are stored bottom up, so y = 0, the top of the picture, goes last in the file.
    const size_t row = 54 + static_cast<size_t>(rowBytes) * static_cast<size_t>(height - 1 - y);
    for (int32_t x = 0; x < width; ++x)
      PutLE(bytes, row + 3 * static_cast<size_t>(x), colour(x, y), 3);
  }
  return bytes;
}

// The pixels and the size fields stay as they were, so the header can claim more or less than the
// file holds.
std::vector<uint8_t> WithHeaderSize(std::vector<uint8_t> bitmap, int32_t width, int32_t height) {
  PutLE(bitmap, 18, static_cast<uint32_t>(width), 4);
  PutLE(bitmap, 22, static_cast<uint32_t>(height), 4);
  return bitmap;
}

// Nothing checks x and y, which must lie inside the grid. With a width of 800, cell (3, 2) starts
// at byte 4 * (3 + 1600) = 6412.
uint32_t Cell(const State& state, int32_t x, int32_t y) {
  const size_t at = 4 * (static_cast<size_t>(x) + static_cast<size_t>(y) * state.Terrain.Width);
  const uint8_t* cell = &state.TerrainBytes[at];
  return cell[0] | cell[1] << 8 | cell[2] << 16 | static_cast<uint32_t>(cell[3]) << 24;
}

Program::Program(const std::vector<uint8_t>& bitmap, const Library& library) {
  std::string pattern = (fs::temp_directory_path() / "skarrow-front-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
  folder_ = pattern;
  WriteAll(folder_ + "/black.bmp", bitmap);
  // An edit takes precedence over missing; with neither, the library is copied unchanged.
  if (library.edit) {
    WriteAll(folder_ + "/libGame.so", library.edit(ReadAll(SKARROW_GAME_LIBRARY)));
  } else if (!library.missing) {
    fs::copy_file(SKARROW_GAME_LIBRARY, folder_ + "/libGame.so");
  }

  auto owned = std::make_unique<platform::headless::HeadlessBackend>();
  // Taken before the move below gives the back end to the platform, which keeps it alive for this
  // pointer.
  machine_ = owned.get();
  machine_->SetAppPath(folder_);
  // The clock moves on with every pump and flip, so that timed events come due.
  machine_->SetTimeSteps(1, 1);
  platform_ = std::make_unique<platform::Platform>(std::move(owned));
  window_ = std::make_unique<MainWindow>(*platform_);
}

Program::~Program() {
  // The window goes before its folder does. The error code keeps a failed removal from throwing
  // out of the destructor.
  window_.reset();
  std::error_code ignored;
  fs::remove_all(folder_, ignored);
}

int32_t Program::Run() {
  try {
    window_->Form_Load();
  } catch (const platform::headless::ProcessEnded& end) {
    return end.Status;
  }
}

void Program::Start() {
  window_->StartUp();
  window_->BeginLoop();
}

// Returns -1 when the frames have all run. If the process ends in one of them, the remaining
// frames are skipped and its exit status is returned.
int32_t Program::Frames(int32_t count) {
  try {
    for (int32_t i = 0; i < count; ++i) window_->RunFrame();
  } catch (const platform::headless::ProcessEnded& end) {
    return end.Status;
  }
  return -1;
}

uint32_t Program::Now() { return machine_->Milliseconds(); }

std::vector<std::string> Program::Log() const {
  const std::vector<uint8_t> bytes = ReadAll(folder_ + "/Error.log");
  const std::string text(bytes.begin(), bytes.end());
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      // An unfinished last line fails the test but is still returned, so that a comparison can
      // show it.
      ADD_FAILURE() << "log line without a carriage return and line feed: " << text.substr(start);
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace skarrow::testing
