// Start-up and shutdown of whole runs: the log line for line, the error trap's lines for each
// way a start-up can fail, and the exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <sys/stat.h>

#include "error_logging.h"
#include "input.h"
#include "memory_limit.h"
#include "png_writer.h"
#include "program.h"

namespace skarrow::testing {
namespace {

using Library = ProgramFolder::Library;

const std::vector<std::string> kStartupLines = {
    "Entering DirectDraw Initialization..",
    "Starting DirectDraw..",
    "    Done.",
    "Setting fullscreen..",
    "    Done.",
    "Setting 640x480x32..",
    "    Done.",
    "Setting up Primary surface..",
    "    Done.",
    "Setting up backbuffer..",
    "    Done.",
    "Creating another surface..",
    "    Done.",
    "Creating Terrain surface from bitmap..",
    "    Done.",
    "Copying blue boxes to other surface..",
    "    Done.",
    "Copying Terrain to Zunt array..",
    "    Done.",
    "DirectDraw Initialization done.",
    "Initializing keyboard..",
    "    Done.",
    "Initializing mouse..",
    "    Done.",
    "Initializing force system..",
    "    Done.",
    "Inserting force: Gravity..",
    "    Done.",
    "Setting up particles in Zunt..",
    "    Done.",
    "Initializing DLL Particle system and terrain..",
    "    Done.",
    "Starting game!",
};

const std::vector<std::string> kShutdownLines = {
    "Quitting game..", "Clearing Forces..",
    "    Done.",       "Closing down DirectInput..",
    "    Done.",       "Destroying buffers..",
    "    Done.",       "Restoring display mode..",
    "    Done.",       "Resetting DirectX Cooperative level",
    "    Done.",       "Game end.",
};

const std::regex kStampLine(R"((Log started|Log ended) - .+, .+)");

// The log of a run: the stamped first line, the first `startupLines` start-up lines, the error
// lines (an empty expected description accepts any non-empty one), the shutdown lines and the
// stamped last line.
void ExpectLog(const std::vector<std::string>& log, size_t startupLines,
               std::vector<std::string> errorLines = {}) {
  std::vector<std::string> expected = {"Log started - "};
  expected.insert(expected.end(), kStartupLines.begin(),
                  kStartupLines.begin() + static_cast<std::ptrdiff_t>(startupLines));
  const size_t errorAt = expected.size();
  expected.insert(expected.end(), errorLines.begin(), errorLines.end());
  expected.insert(expected.end(), kShutdownLines.begin(), kShutdownLines.end());
  expected.push_back("Log ended - ");

  ASSERT_EQ(log.size(), expected.size()) << ::testing::PrintToString(log);
  for (size_t i = 0; i < log.size(); ++i) {
    if (i == 0 || i + 1 == log.size()) {
      EXPECT_TRUE(log[i].starts_with(expected[i]) && std::regex_match(log[i], kStampLine))
          << "line " << i + 1 << ": " << log[i];
    } else if (i == errorAt + 1 && expected[i].empty()) {
      EXPECT_FALSE(log[i].empty()) << "the error's description";
    } else {
      EXPECT_EQ(log[i], expected[i]) << "line " << i + 1;
    }
  }
}

std::vector<uint8_t> Black() { return MakeBitmap(640, 480); }

TEST(Run, QuitKeyEndsWithTheFullLogAndStatusZero) {
  Program program(Black());
  // A log from an earlier run is replaced, not appended to.
  { std::ofstream(program.Folder() + "/Error.log") << "an older run\r\n"; }
  program.Machine().KeyDown(50, platform::Key::Q);
  EXPECT_EQ(program.Run(), kExitQuit);
  EXPECT_EQ(program.StandardError(), "");
  ExpectLog(program.Log(), kStartupLines.size());
  EXPECT_GT(program.Machine().PresentCount(), 0);
  // The mouse is let go and the system cursor put at the centre of the 1920 x 1080 screen.
  EXPECT_FALSE(program.Machine().MouseCaptured());
  const std::vector<platform::headless::CursorMove>& moves = program.Machine().CursorMoves();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].X, 960);
  EXPECT_EQ(moves[0].Y, 540);
}

TEST(Run, ClosingTheWindowEndsLikeTheQuitKey) {
  Program program(Black());
  program.Machine().Close(50);
  EXPECT_EQ(program.Run(), 0);
  ExpectLog(program.Log(), kStartupLines.size());
}

TEST(Run, AStopAskedForDuringTheLoadEndsLikeTheQuitKey) {
  Program program(Black());
  // Asked for before the terrain's pixels are read, as a SIGTERM in the middle of a long load:
  // the load is given up and the shutdown is the quit's, with no error and no first frame.
  program.Machine().RequestStop();
  EXPECT_EQ(program.Run(), kExitQuit);
  EXPECT_EQ(program.StandardError(), "");
  ExpectLog(program.Log(), 14);  // through "Creating Terrain surface from bitmap.."
  EXPECT_EQ(program.Machine().PresentCount(), 0);
}

TEST(Run, AMouseThatCannotBeAcquiredAtStartIsNoFailure) {
  Program program(Black());
  auto& machine = program.Machine();
  machine.FailOperation("CaptureMouse", platform::status::kGeneric, 1);
  std::vector<bool> captured;
  machine.OnPresent(
      [&](const std::vector<uint32_t>&) { captured.push_back(machine.MouseCaptured()); });
  machine.Close(50);
  EXPECT_EQ(program.Run(), kExitQuit);
  ExpectLog(program.Log(), kStartupLines.size());
  ASSERT_FALSE(captured.empty());
  EXPECT_FALSE(captured.front());
}

TEST(Run, TheMarkersAreDrawnIntoThePictureButNotTheGrid) {
  // Black with one white pixel under the player's marker at the start.
  Program program(MakeBitmap(640, 480, [](int32_t x, int32_t y) {
    return x == 14 && y == 7 ? 0xFFFFFFu : 0u;
  }));
  program.Start();
  ASSERT_EQ(program.Frames(1), -1);
  const State& s = program.Shared();
  for (int32_t y = 0; y < 480; ++y) {
    for (int32_t x = 0; x < 640; ++x) {
      ASSERT_EQ(Cell(s, x, y), x == 14 && y == 7 ? 0x00FFFFFFu : 0u) << x << ", " << y;
    }
  }
  EXPECT_EQ(program.Machine().LastFrame().at(14 + 7 * 640) & 0xFFFFFF, 0x007FFFFFu);
}

struct FailingStart {
  const char* name;
  std::function<std::vector<uint8_t>()> bitmap;  // none: no black.bmp at all
  Library library;
  std::function<void(Program&)> arrange;
  size_t startupLines;  // how many start-up lines come before the error's
  int32_t number;
  std::string description;  // empty: the platform's own text; {terrain}: black.bmp's path
  const char* mentions = "";  // what the platform's own text must say
};

// The real library's bytes with the little-endian value put at offset.
Library Patched(size_t offset, uint64_t value, int bytes) {
  return Library::Edited([=](std::vector<uint8_t> library) {
    for (int i = 0; i < bytes; ++i) library.at(offset + i) = static_cast<uint8_t>(value >> 8 * i);
    return library;
  });
}
Library CutTo(size_t bytes) {
  return Library::Edited([=](std::vector<uint8_t> library) {
    library.resize(bytes);
    return library;
  });
}

// A bitmap whose first bytes are replaced by prefix.
std::vector<uint8_t> Starting(std::vector<uint8_t> bitmap, const std::vector<uint8_t>& prefix) {
  std::copy(prefix.begin(), prefix.end(), bitmap.begin());
  return bitmap;
}

// A bitmap with the 16-bit or 32-bit field at offset set to value.
std::vector<uint8_t> WithField(std::vector<uint8_t> bitmap, size_t offset, uint32_t value,
                               int bytes = 4) {
  for (int i = 0; i < bytes; ++i) bitmap[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  return bitmap;
}

// Puts something that is no regular file where black.bmp belongs.
std::function<void(Program&)> TerrainReplacedBy(std::function<void(const std::string&)> make) {
  return [make](Program& program) {
    const std::string path = program.Folder() + "/black.bmp";
    std::filesystem::remove(path);
    make(path);
  };
}

TEST(Run, FailingStartUpsLogTheErrorAndShutDownWithStatusOne) {
  namespace fs = std::filesystem;
  // Start-up lines 13, 14 and 15 are "Creating another surface.." and its "    Done.", and
  // "Creating Terrain surface from bitmap..".
  // clang-format off
  const std::vector<FailingStart> cases = {
      {"no terrain file", {}, Library::Copy(), {}, 13, platform::error::kFileNotFound,
       "File not found: {terrain}"},
      {"a folder", Black, Library::Copy(),
       TerrainReplacedBy([](const std::string& path) { fs::create_directory(path); }),
       13, platform::error::kPathAccess,
       "Path/File access error: {terrain} is a folder, not a regular file"},
      {"a FIFO, which would block the open", Black, Library::Copy(),
       TerrainReplacedBy([](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }),
       13, platform::error::kPathAccess,
       "Path/File access error: {terrain} is a FIFO, not a regular file"},
      {"a link to /dev/zero", Black, Library::Copy(),
       TerrainReplacedBy([](const std::string& path) { fs::create_symlink("/dev/zero", path); }),
       13, platform::error::kPathAccess,
       "Path/File access error: {terrain} is a device, not a regular file"},
      {"header cut short", [] { auto b = Black(); b.resize(20); return b; }, Library::Copy(), {},
       13, platform::error::kInputPastEnd, "Input past end of file: {terrain} ends within its header"},
      {"neither a bitmap nor a PNG", [] { return Starting(Black(), {'G', 'I', 'F', '8'}); },
       Library::Copy(), {}, 13, platform::error::kInvalidFileFormat,
       "Invalid file format: {terrain} is not a Windows bitmap or a PNG (it begins with neither "
       "\"BM\" nor the PNG signature)"},
      {"a bitmap behind a PNG signature",
       [] { return Starting(Black(), {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}); },
       Library::Copy(), {}, 13, platform::error::kInvalidFileFormat,
       "Invalid file format: {terrain} is not a PNG (its first chunk is not its header)"},
      {"a header of 0xFFFFFFFF bytes", [] { return WithField(Black(), 14, 0xFFFFFFFF); },
       Library::Copy(), {}, 14, platform::status::kInvalidArgument,
       "{terrain} has a header of 4294967295 bytes, longer than the file (921654 bytes)"},
      {"an OS/2 bitmap", [] { return WithField(Black(), 14, 12); }, Library::Copy(), {},
       13, platform::error::kInvalidFileFormat,
       "Invalid file format: {terrain} is not a Windows bitmap (its header is an OS/2 header "
       "of 12 bytes)"},
      {"width 32768", [] { return WithHeaderSize(Black(), 32768, 480); }, Library::Copy(), {},
       13, platform::error::kOverflow,
       "Overflow: {terrain} is 32768 x 480 pixels; a side is at most 32767"},
      {"negative height", [] { return WithHeaderSize(Black(), 640, -480); }, Library::Copy(), {},
       14, platform::status::kInvalidArgument,
       "{terrain} is stored top-down (its height is negative), which is not supported"},
      {"zero size", [] { return MakeBitmap(0, 0); }, Library::Copy(), {},
       14, platform::status::kInvalidArgument, "{terrain} has no pixels (0 x 0)"},
      {"unknown compression", [] { return WithField(Black(), 30, 4); }, Library::Copy(), {},
       14, platform::status::kInvalidArgument,
       "{terrain} uses compression 4, which is not supported"},
      {"unknown bit depth", [] { return WithField(Black(), 28, 7, 2); }, Library::Copy(), {},
       14, platform::status::kInvalidArgument,
       "{terrain} has 7 bits a pixel, which is not supported"},
      {"pixels cut short", [] { auto b = Black(); b.resize(b.size() - 1); return b; },
       Library::Copy(), {}, 14, platform::status::kInvalidArgument,
       "{terrain} is cut short: its pixels need 921654 bytes, the file has 921653"},
      {"terrain smaller than the view", [] { return MakeBitmap(640, 479); }, Library::Copy(), {},
       15, platform::error::kInvalidCall,
       "The terrain black.bmp is 640 x 479 pixels, smaller than the 640 x 480 view"},
      // Through "Setting 640x480x32..": the first call into the library selects its pixel mode.
      {"no library", Black, Library::Missing(), {}, 7, platform::error::kDllLoad, ""},
      {"library without AdvancePState", Black, Library::Without("AdvancePState"), {},
       kStartupLines.size(), platform::error::kEntryPoint,
       "Can't find DLL entry point AdvancePState in Game"},
      // Exports that only the frame's drawing calls: their failure is no passing trouble of
      // one frame, so it ends the run like any other.
      {"library without RenderParticles", Black, Library::Without("RenderParticles"), {},
       kStartupLines.size(), platform::error::kEntryPoint,
       "Can't find DLL entry point RenderParticles in Game"},
      {"library without ReturnForcesUsed", Black, Library::Without("ReturnForcesUsed"), {},
       kStartupLines.size(), platform::error::kEntryPoint,
       "Can't find DLL entry point ReturnForcesUsed in Game"},
      // Libraries that the system loader must never see. Byte 4 of an ELF header is its class,
      // 5 its byte order, 16 its type and 18 its processor.
      {"library cut short", Black, CutTo(4000), {}, 7, platform::error::kDllLoad, "",
       "cut short"},
      {"empty library", Black, CutTo(0), {}, 7, platform::error::kDllLoad, "", "not an ELF"},
      {"library that is text", Black,
       Library::Edited([](auto) { return std::vector<uint8_t>{'G', 'a', 'm', 'e', '\n'}; }), {},
       7, platform::error::kDllLoad, "", "not an ELF"},
      {"32-bit library", Black, Patched(4, 1, 1), {}, 7, platform::error::kDllLoad, "",
       "32-bit"},
      {"big-endian library", Black, Patched(5, 2, 1), {}, 7, platform::error::kDllLoad, "",
       "byte order"},
      {"library for another processor", Black, Patched(18, 183, 2), {}, 7,
       platform::error::kDllLoad, "", "AArch64"},
      {"program instead of a library", Black, Patched(16, 2, 2), {}, 7,
       platform::error::kDllLoad, "", "not a shared library"},
      {"keyboard cannot be created", Black, Library::Copy(),
       [](Program& p) { p.Machine().FailOperation("OpenKeyboard", platform::status::kGeneric); },
       21, platform::status::kGeneric, ""},
      {"mouse format refused", Black, Library::Copy(),
       [](Program& p) {
         p.Machine().FailOperation("OpenMouse", platform::status::kInvalidArgument);
       },
       23, platform::status::kInvalidArgument, ""},
  };
  // clang-format on
  for (const FailingStart& c : cases) {
    SCOPED_TRACE(c.name);
    Program program(c.bitmap ? c.bitmap() : std::vector<uint8_t>{}, c.library);
    if (!c.bitmap) std::filesystem::remove(program.Folder() + "/black.bmp");
    if (c.arrange) c.arrange(program);
    std::string description = c.description;
    if (const size_t at = description.find("{terrain}"); at != std::string::npos) {
      description.replace(at, 9, program.Folder() + "/black.bmp");
    }

    const int32_t status = program.Run();
    EXPECT_EQ(status, kExitLoggedError);
    const std::vector<std::string> log = program.Log();
    ExpectLog(log, c.startupLines, {"Error no: " + std::to_string(c.number), description});
    if (log.size() > c.startupLines + 2) {
      const std::string& logged = log[c.startupLines + 2];
      EXPECT_NE(logged.find(c.mentions), std::string::npos) << logged;
      // The terminal's one line: the description in words first, the number after it.
      EXPECT_EQ(program.StandardError(), "Skarrow: " + logged + " (error " +
                                             std::to_string(c.number) + "; see " +
                                             program.Folder() + "/Error.log)\n");
    }
  }
}

TEST(RunDeathTest, ATerrainLargerThanTheMemoryLeftIsRefusedBeforeItsPixelsAreRead) {
#ifdef SKARROW_ADDRESS_SANITIZER
  GTEST_SKIP() << SKARROW_NO_MEMORY_LIMIT_UNDER_ASAN;
#endif
  struct Case {
    const char* name;
    int32_t side;
    std::function<void(const std::string& path)> write;
  };
  const Case cases[] = {
      // 805 MB of uncompressed pixels in a sparse file, which takes no room on the disk.
      {"uncompressed, 16384 x 16384", 16384,
       [](const std::string& path) {
         std::vector<uint8_t> header = WithHeaderSize(MakeBitmap(1, 1), 16384, 16384);
         header.resize(54);
         std::ofstream(path, std::ios::binary)
             .write(reinterpret_cast<const char*>(header.data()), 54);
         std::filesystem::resize_file(path, 54 + uint64_t{16384 * 3} * 16384);
       }},
      // A few hundred bytes of PNG whose header claims 11585 x 11585 pixels.
      {"PNG, 11585 x 11585", 11585,
       [](const std::string& path) {
         png_test::PngPicture picture;
         picture.Width = picture.Height = 1;
         picture.Samples = {{0}};
         std::vector<uint8_t> header(13, 0);
         for (const size_t at : {size_t{0}, size_t{4}}) {
           header[at + 2] = 11585 >> 8;
           header[at + 3] = 11585 & 0xFF;
         }
         header[8] = 8;  // bits a sample, grey
         const std::vector<uint8_t> file =
             png_test::WithChunkData(png_test::EncodePng(picture), "IHDR", header);
         std::ofstream(path, std::ios::binary)
             .write(reinterpret_cast<const char*>(file.data()),
                    static_cast<std::streamsize>(file.size()));
       }},
      // A few bytes of run-length coded data that claim 11585 x 11585 pixels.
      {"run-length coded, 11585 x 11585", 11585,
       [](const std::string& path) {
         std::vector<uint8_t> file = WithField(WithHeaderSize(MakeBitmap(1, 1), 11585, 11585),
                                               28, 8, 2);
         file = WithField(std::move(file), 30, 1);
         file.resize(54 + 1024, 0);  // a palette of black
         file.insert(file.end(), {0, 1});  // the end of the picture
         file = WithField(std::move(file), 10, 54 + 1024);
         std::ofstream(path, std::ios::binary)
             .write(reinterpret_cast<const char*>(file.data()),
                    static_cast<std::streamsize>(file.size()));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program program(Black());
    const std::string path = program.Folder() + "/black.bmp";
    c.write(path);
    const std::string size = std::to_string(c.side) + " x " + std::to_string(c.side);
    const uint64_t bytes = uint64_t{4} * c.side * c.side;
    const std::string description = "Out of memory: the picture of " + path + " of " + size +
                                    " pixels needs " + std::to_string(bytes >> 20) + " MiB (" +
                                    std::to_string(bytes) + " bytes)";
    // In a child process, so that the limit stays there: 256 MiB more than it holds now.
    auto runWithLittleMemory = [&program] {
      test_support::LimitMemoryTo(uint64_t{256} << 20);
      const int32_t status = program.Run();
      std::fputs(program.StandardError().c_str(), stderr);
      std::_Exit(status);
    };
    EXPECT_EXIT(runWithLittleMemory(), ::testing::ExitedWithCode(kExitLoggedError),
                "Skarrow: Out of memory: the picture of .* \\(error 7; see ");
    ExpectLog(program.Log(), 14, {"Error no: 7", description});
  }
}

// The terrain and the log named on the command line take the place of the program folder's.
TEST(Run, TheTerrainAndTheLogCanBeNamedOnTheCommandLine) {
  Program program(Black(), Options{.TerrainFile = "maps/mine.bmp", .LogFile = "logs/run.log"});
  const std::string& folder = program.Folder();
  std::filesystem::create_directories(folder + "/maps");
  std::filesystem::create_directories(folder + "/logs");
  std::filesystem::remove(folder + "/black.bmp");
  {
    const std::vector<uint8_t> mine = MakeBitmap(700, 500);
    std::ofstream(folder + "/maps/mine.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(mine.data()),
               static_cast<std::streamsize>(mine.size()));
  }
  program.Machine().KeyDown(50, platform::Key::Q);
  EXPECT_EQ(program.Run(), kExitQuit);
  EXPECT_EQ(program.Shared().Terrain.Size.Width, 700);
  EXPECT_EQ(program.Shared().Terrain.Size.Height, 500);
  ExpectLog(program.Log(), kStartupLines.size());
  EXPECT_FALSE(std::filesystem::exists(folder + "/Error.log"));
}

// A PNG terrain plays like a bitmap: its colours in the grid with the spare byte 0, and its
// fully transparent pixels open space, whatever their colour.
TEST(Run, APngTerrainLoadsIntoTheGrid) {
  constexpr int32_t kWidth = 700, kHeight = 500;
  auto colour = [](int32_t x, int32_t y) { return uint32_t(x * 3 + y * 50001) & 0x00FFFFFF; };
  auto transparent = [](int32_t x, int32_t y) { return x >= 100 && x < 200 && y >= 300; };
  png_test::PngPicture picture;
  picture.Width = kWidth;
  picture.Height = kHeight;
  picture.ColourType = 6;  // red, green, blue and alpha
  for (int32_t y = 0; y < kHeight; ++y) {
    picture.Samples.emplace_back();
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint32_t rgb = colour(x, y);
      picture.Samples.back().insert(picture.Samples.back().end(),
                                    {uint16_t(rgb >> 16), uint16_t(rgb >> 8 & 0xFF),
                                     uint16_t(rgb & 0xFF), uint16_t(transparent(x, y) ? 0 : 255)});
    }
  }
  Program program(Black(), Options{.TerrainFile = "mine.png"});
  {
    const std::vector<uint8_t> file = png_test::EncodePng(picture);
    std::ofstream(program.Folder() + "/mine.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }
  program.Start();
  const State& state = program.Shared();
  ASSERT_EQ(state.Terrain.Size.Width, kWidth);
  ASSERT_EQ(state.Terrain.Size.Height, kHeight);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      ASSERT_EQ(Cell(state, x, y), transparent(x, y) ? 0 : colour(x, y)) << x << ", " << y;
    }
  }
}

TEST(Run, FailuresNameTheFilesGivenOnTheCommandLine) {
  struct Case {
    const char* name;
    Options settings;
    std::vector<uint8_t> terrain;  // written to small.bmp
    int32_t status;
    size_t startupLines;     // for a logged error: the start-up lines before it
    std::string described;   // what the error's description (or the standard error) says
  };
  const Case cases[] = {
      {"missing terrain", {.TerrainFile = "none.bmp"}, {}, kExitLoggedError, 13, "/none.bmp"},
      // Control characters in a name are written escaped: the error stays one line, in the
      // log and on the terminal, and no escape sequence reaches the terminal.
      {"a newline in the terrain's name", {.TerrainFile = "new\nline.bmp"}, {}, kExitLoggedError,
       13, "/new\\nline.bmp"},
      {"an escape sequence in the terrain's name", {.TerrainFile = "red\x1b[31m.bmp"}, {},
       kExitLoggedError, 13, "/red\\x1b[31m.bmp"},
      {"terrain smaller than the view", {.TerrainFile = "small.bmp"}, MakeBitmap(640, 479),
       kExitLoggedError, 15, "/small.bmp is 640 x 479 pixels"},
      {"log in a missing folder", {.LogFile = "no/such/folder/run.log"}, {}, kExitUnlogged, 0,
       "The log "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program program(Black(), c.settings);
    if (!c.terrain.empty()) {
      std::ofstream(program.Folder() + "/small.bmp", std::ios::binary)
          .write(reinterpret_cast<const char*>(c.terrain.data()),
                 static_cast<std::streamsize>(c.terrain.size()));
    }
    EXPECT_EQ(program.Run(), c.status);
    const std::string errorOutput = program.StandardError();
    EXPECT_EQ(std::count(errorOutput.begin(), errorOutput.end(), '\n'), 1) << errorOutput;
    if (c.status == kExitUnlogged) {
      EXPECT_NE(errorOutput.find(c.described + program.Folder() + "/no/such/folder/run.log"),
                std::string::npos)
          << errorOutput;
      continue;
    }
    // The terminal's line points at the log.
    EXPECT_NE(errorOutput.find("; see " + program.Folder() + "/Error.log)"), std::string::npos)
        << errorOutput;
    EXPECT_NE(errorOutput.find(program.Folder() + c.described), std::string::npos) << errorOutput;
    const std::vector<std::string> log = program.Log();
    ASSERT_GT(log.size(), c.startupLines + 2);
    EXPECT_TRUE(log[c.startupLines + 1].starts_with("Error no: ")) << log[c.startupLines + 1];
    EXPECT_NE(log[c.startupLines + 2].find(program.Folder() + c.described), std::string::npos)
        << log[c.startupLines + 2];
    EXPECT_EQ(log[c.startupLines + 3], "Quitting game..");
  }
}

TEST(Run, NoInputObjectShowsTheMessageAndEndsAtOnce) {
  Program program(Black());
  program.Machine().FailOperation("OpenInput", platform::status::kGeneric);
  EXPECT_EQ(program.Run(), kExitUnlogged);
  EXPECT_EQ(program.Machine().Messages(), std::vector<std::string>{kInputMissingText});
  EXPECT_EQ(program.StandardError(), std::string("Skarrow: ") + kInputMissingText + "\n");
  const std::vector<std::string> log = program.Log();
  ASSERT_EQ(log.size(), 22u);
  EXPECT_EQ(log.back(), "Initializing keyboard..");
}

// A display connection that fails for good (the X server gone, the window destroyed by another
// program) ends the run with its error logged, also when it is met while the frame waits for a
// lost display to come back.
TEST(Run, ALostDisplayConnectionEndsTheRunWithItsErrorLogged) {
  for (const bool whileWaiting : {false, true}) {
    SCOPED_TRACE(whileWaiting ? "while waiting for a lost display" : "during play");
    Program program(Black());
    if (whileWaiting) program.Machine().DisplayLostAt(40);
    program.Machine().ConnectionLostAt(50);
    EXPECT_EQ(program.Run(), kExitLoggedError);
    ExpectLog(program.Log(), kStartupLines.size(),
              {"Error no: " + std::to_string(platform::status::kConnectionLost),
               "The display connection was lost: the display server closed the connection"});
  }
}

TEST(Run, AnUnwritableLogIsReportedOnStandardError) {
  struct Case {
    const char* name;
    bool fromTheStart;         // else the log becomes unwritable after the first frame
    bool errorDuringPlay;      // else Q ends the run
    std::string pendingError;  // what the line must also say; empty: no error was pending
  };
  const Case cases[] = {
      {"log refused from the start", true, false, ""},
      {"log refused during play, then Q", false, false, ""},
      // The display's connection fails at the next pump, so the run ends on that error, whose
      // lines the log cannot take either.
      {"log refused during play, then an error", false, true,
       "the run ended on error " + std::to_string(platform::status::kConnectionLost) +
           ": The display connection was lost"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program program(Black());
    auto& machine = program.Machine();
    auto refuse = [&machine, &c] {
      machine.FailOperation("WriteTextLine", platform::error::kPathAccess);
      if (c.errorDuringPlay) machine.ConnectionLostAt(0);
    };
    if (c.fromTheStart) {
      refuse();
    } else {
      machine.OnPresent([&](const std::vector<uint32_t>&) { refuse(); });
      machine.KeyDown(50, platform::Key::Q);
    }
    const int32_t status = program.Run();
    const std::string errorOutput = program.StandardError();
    EXPECT_EQ(status, kExitUnlogged);
    EXPECT_NE(errorOutput.find("Error.log cannot be written"), std::string::npos) << errorOutput;
    EXPECT_EQ(std::count(errorOutput.begin(), errorOutput.end(), '\n'), 1) << errorOutput;
    if (!c.pendingError.empty()) {
      EXPECT_NE(errorOutput.find(c.pendingError), std::string::npos) << errorOutput;
    } else {
      EXPECT_EQ(errorOutput.find("the run ended on error"), std::string::npos) << errorOutput;
    }
  }
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Where the log may go. It is written only into a regular file that is no other file of the
// game's, or into the null device: a link is never followed (its target, existing or not, stays
// as it was), a pipe never blocks the start, and a log that is the terrain or a file of the
// program's folder (other than its own Error.log) is refused before a byte is written.
TEST(Run, TheLogGoesOnlyWhereItDestroysNothing) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    Options settings;
    // Makes what lies at the log's path, given the program's folder.
    std::function<void(const std::string& folder)> make;
    std::string says;  // in the terminal's line about the refused log; empty: accepted
    std::string kept;  // a file of the folder whose bytes must not change, if any
  };
  const auto write = [](const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  };
  const Case cases[] = {
      {"the null device", {.LogFile = "/dev/null"}, {}, "", ""},
      {"the folder's own Error.log, named",
       {.LogFile = "Error.log"},
       [&](const std::string& folder) { write(folder + "/Error.log", "the last run\n"); },
       "",
       ""},
      {"a file of the folder's name elsewhere",
       {.LogFile = "logs/libGame.so"},
       [](const std::string& folder) { fs::create_directory(folder + "/logs"); },
       "",
       ""},
      {"link to a file",
       {},
       [&](const std::string& folder) {
         write(folder + "/elsewhere.txt", "precious\n");
         fs::create_symlink(folder + "/elsewhere.txt", folder + "/Error.log");
       },
       "(a symbolic link, which is not followed)",
       "elsewhere.txt"},
      {"dangling link",
       {},
       [](const std::string& folder) {
         fs::create_symlink(folder + "/elsewhere.txt", folder + "/Error.log");
       },
       "(a symbolic link, which is not followed)",
       ""},
      {"pipe",
       {},
       [](const std::string& folder) { ::mkfifo((folder + "/Error.log").c_str(), 0600); },
       "(not a regular file)",
       ""},
      {"folder",
       {},
       [](const std::string& folder) { fs::create_directory(folder + "/Error.log"); },
       "(not a regular file)",
       ""},
      {"another device", {.LogFile = "/dev/zero"}, {}, "(not a regular file)", ""},
      {"the terrain",
       {.TerrainFile = "mine.bmp", .LogFile = "mine.bmp"},
       [](const std::string& folder) {
         fs::copy_file(folder + "/black.bmp", folder + "/mine.bmp");
       },
       "(the terrain, which the log would overwrite)",
       "mine.bmp"},
      {"the library",
       {.LogFile = "libGame.so"},
       {},
       "(the program folder's libGame.so, which the log would overwrite)",
       "libGame.so"},
      {"a hard link to the terrain",
       {.LogFile = "logs/run.log"},
       [](const std::string& folder) {
         fs::create_directory(folder + "/logs");
         fs::create_hard_link(folder + "/black.bmp", folder + "/logs/run.log");
       },
       "(the terrain, which the log would overwrite)",
       "black.bmp"},
      {"the folder's Error.log, a hard link to a file of the folder",
       {},
       [&](const std::string& folder) {
         write(folder + "/notes.txt", "precious\n");
         fs::create_hard_link(folder + "/notes.txt", folder + "/Error.log");
       },
       "(the program folder's notes.txt, which the log would overwrite)",
       "notes.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program program(Black(), c.settings);
    const std::string& folder = program.Folder();
    if (c.make) c.make(folder);
    const std::string kept = c.kept.empty() ? "" : FileText(folder + "/" + c.kept);
    const bool linkTargetExisted = fs::exists(folder + "/elsewhere.txt");
    program.Machine().KeyDown(50, platform::Key::Q);

    const int32_t status = program.Run();
    const std::string errorOutput = program.StandardError();
    if (!c.kept.empty()) {
      EXPECT_TRUE(FileText(folder + "/" + c.kept) == kept) << c.kept << " was changed";
    }
    EXPECT_EQ(fs::exists(folder + "/elsewhere.txt"), linkTargetExisted);
    if (c.says.empty()) {
      EXPECT_EQ(status, kExitQuit) << errorOutput;
      EXPECT_EQ(errorOutput, "");
      if (c.settings.LogFile != "/dev/null") ExpectLog(program.Log(), kStartupLines.size());
      continue;
    }
    const std::string log = program.Shared().Log.Path();
    EXPECT_EQ(status, kExitUnlogged);
    EXPECT_EQ(errorOutput, "Skarrow: The log " + log +
                               " cannot be written: Path/File access error: " + log + " " + c.says +
                               " (error 75)\n");
  }
}

// "-" sends the log to standard error, line for line, and "/dev/null" keeps none; neither writes a
// file, and a failed start's line on the terminal then points at no log.
TEST(Run, TheLogCanGoToStandardErrorOrNowhere) {
  for (const std::string log : {"-", "/dev/null"}) {
    for (const bool fails : {false, true}) {
      SCOPED_TRACE(log + (fails ? ", a start that fails" : ", a run that quits"));
      Program program(Black(), Options{.LogFile = log});
      if (fails) std::filesystem::remove(program.Folder() + "/black.bmp");
      program.Machine().KeyDown(50, platform::Key::Q);
      EXPECT_EQ(program.Run(), fails ? kExitLoggedError : kExitQuit);
      std::vector<std::string> lines;
      std::istringstream errorOutput(program.StandardError());
      for (std::string line; std::getline(errorOutput, line);) lines.push_back(line);
      const std::string missing = "File not found: " + program.Folder() + "/black.bmp";
      if (fails) {
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "Skarrow: " + missing + " (error 53)");
        lines.pop_back();
      }
      if (log == "/dev/null") {
        EXPECT_TRUE(lines.empty()) << ::testing::PrintToString(lines);
      } else if (fails) {
        ExpectLog(lines, 13, {"Error no: 53", missing});
      } else {
        ExpectLog(lines, kStartupLines.size());
      }
      EXPECT_FALSE(std::filesystem::exists(program.Folder() + "/Error.log"));
      EXPECT_FALSE(std::filesystem::exists(program.Folder() + "/-"));
    }
  }
}

}  // namespace
}  // namespace skarrow::testing
