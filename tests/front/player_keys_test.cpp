// The keys around the game on the headless back end: quit, pause and help stop the world, the
// screenshot and the saved terrain are files that read back, and a restart is a fresh start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "pictures/png_file.h"
#include "program.h"
#include "simulation_hash.h"

namespace skarrow::testing {
namespace {

namespace fs = std::filesystem;
using platform::Key;
using platform::MouseButton;

// Sky over ground from row 300 down, with a pillar to dig into beside the start.
std::vector<uint8_t> Landscape() {
  // The pillar takes columns 60 to 89 and rows 200 to 299, so at y = 250 the pixel at x = 70 is
  // ground and the one at x = 90 is sky.
  return MakeBitmap(800, 600, [](int32_t x, int32_t y) {
    return y >= 300 || (x >= 60 && x < 90 && y >= 200) ? 0x00886644u : 0u;
  });
}

// The folder is relative: Saved() and SavesThatFail look for it under program_.Folder().
Options SavingTo(const std::string& folder) {
  Options settings;
  settings.SaveFolder = folder;
  return settings;
}

// The program has started before a test's body begins, in a temporary folder of its own. Input is
// scheduled at Now() and has no effect until a frame pumps it, so state read straight after
// KeyDown is still the old one.
class PlayerKeys : public ::testing::Test {
 protected:
  explicit PlayerKeys(Options settings = SavingTo("saves")) : program_(Landscape(), settings) {
    program_.Start();
  }

  State& S() { return program_.Shared(); }
  platform::headless::HeadlessBackend& Machine() { return program_.Machine(); }
  // The assertion returns from this helper alone, not from the test that called it. Tests that
  // expect a quit call program_.Frames themselves, because a status other than -1 is a failure
  // here.
  void Frames(int32_t count) { ASSERT_EQ(program_.Frames(count), -1) << "the process ended"; }
  // A key tapped: down at the next pump, up at the one after.
  void Tap(Key key) {
    Machine().KeyDown(program_.Now(), key);
    Frames(1);
    Machine().KeyUp(program_.Now(), key);
    Frames(1);
  }
  // Play that changes the world: walking right while firing and digging.
  void Play(int32_t frames) {
    Machine().KeyDown(program_.Now(), Key::G);
    Machine().KeyDown(program_.Now(), Key::LeftCtrl);
    Machine().MouseMove(program_.Now(), 40, 120);
    Machine().MouseButtonDown(program_.Now(), MouseButton::Left);
    Frames(frames);
    Machine().KeyUp(program_.Now(), Key::G);
    Machine().KeyUp(program_.Now(), Key::LeftCtrl);
    Machine().MouseButtonUp(program_.Now(), MouseButton::Left);
    // Takes in the releases just scheduled; without it the keys would still be held when Play
    // returns. Play(40) therefore runs 41 frames.
    Frames(1);
  }
  std::vector<fs::path> Saved() const {
    std::vector<fs::path> files;
    const fs::path folder = fs::path(program_.Folder()) / "saves";
    // directory_iterator throws on a folder that does not exist, so a folder not yet made counts
    // as no files.
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
  }

  Program program_;
};

// A second program, quit by Q, supplies the expected log, so none of its lines is spelled out
// here. Three frames are a limit: Frames returns the status as soon as the process ends.
TEST_F(PlayerKeys, EscapeQuitsAsQDoesWithTheWholeShutdown) {
  Program byQ(Landscape());
  byQ.Start();
  byQ.Machine().KeyDown(byQ.Now(), Key::Q);
  ASSERT_EQ(byQ.Frames(3), kExitQuit);
  Machine().KeyDown(program_.Now(), Key::Escape);
  ASSERT_EQ(program_.Frames(3), kExitQuit);
  // The same lines but for the dates and times of the first and the last.
  std::vector<std::string> log = program_.Log(), expected = byQ.Log();
  ASSERT_EQ(log.size(), expected.size());
  log.front() = expected.front();
  log.back() = expected.back();
  EXPECT_EQ(log, expected);
}

TEST_F(PlayerKeys, PausedFramesChangeNothingOfTheWorldAndDoNotBusyLoop) {
  Play(30);
  for (const Key pause : {Key::P, Key::Pause}) {
    SCOPED_TRACE(platform::KeyName(pause));
    Tap(pause);
    ASSERT_TRUE(S().Controls.Paused);
    // Taken after Tap, so whatever the frame that received the key still did to the world is
    // already in the hash.
    const uint64_t world = SimulationHash(S());
    const uint64_t slept = Machine().SleptMs();
    // Everything the world would answer to, and the focus and the display lost and back.
    Machine().KeyDown(program_.Now(), Key::LeftAlt);
    Play(40);
    Machine().FocusLost(program_.Now());
    Frames(5);
    Machine().FocusGained(program_.Now());
    Frames(5);
    EXPECT_EQ(SimulationHash(S()), world);
    // Play(40) gives 41 frames and the focus steps 10 more: these 51 paused frames must sleep at
    // least 2000 ms together, about 39 ms each on average. Subtracting slept leaves out the sleep
    // of earlier frames.
    EXPECT_GE(Machine().SleptMs() - slept, 50u * 40) << "each paused frame sleeps";
    // Jump is released ahead of the pause key, so that it is not still held when the world
    // resumes.
    Machine().KeyUp(program_.Now(), Key::LeftAlt);
    Tap(pause);
    ASSERT_FALSE(S().Controls.Paused);
    Frames(5);
    EXPECT_NE(SimulationHash(S()), world) << "the world moves again";
  }
}

TEST_F(PlayerKeys, TheHelpStopsTheWorldAndShowsTheControlsOverThePicture) {
  Frames(2);
  const std::vector<uint32_t> before = Machine().LastFrame();
  Tap(Key::F1);
  ASSERT_TRUE(S().Controls.HelpShown);
  const uint64_t world = SimulationHash(S());
  Play(10);
  EXPECT_EQ(SimulationHash(S()), world);
  EXPECT_NE(Machine().LastFrame(), before);
  Tap(Key::F1);
  EXPECT_FALSE(S().Controls.HelpShown);
  Frames(2);
  EXPECT_NE(SimulationHash(S()), world);
}

TEST_F(PlayerKeys, F11SwitchesBetweenTheWholeDesktopAndAWindow) {
  ASSERT_TRUE(Machine().WholeDesktop());
  // The run starts on the whole desktop, so the first tap must give a window and the second must
  // bring the desktop back.
  for (const bool whole : {false, true}) {
    Tap(Key::F11);
    EXPECT_EQ(Machine().WholeDesktop(), whole);
  }
}

TEST_F(PlayerKeys, TheRestartIsAFreshStartByteForByte) {
  Program fresh(Landscape());
  fresh.Start();
  // Hashed before any frame has run. The second program uses the same terrain and gets no input,
  // so its two hashes are what the restarted world must match.
  const uint64_t atStart = SimulationHash(fresh.Shared());
  ASSERT_EQ(fresh.Frames(200), -1);
  const uint64_t after200 = SimulationHash(fresh.Shared());

  Play(60);
  ASSERT_NE(SimulationHash(S()), atStart);
  // One frame instead of Tap, whose second frame would already move the restarted world on from
  // atStart.
  Machine().KeyDown(program_.Now(), Key::F5);
  Frames(1);  // the restart follows this frame's pump
  EXPECT_EQ(SimulationHash(S()), atStart);
  Machine().KeyUp(program_.Now(), Key::F5);
  // The fountain and the random numbers from their start too: the same next 200 frames.
  Frames(200);
  EXPECT_EQ(SimulationHash(S()), after200);
}

TEST_F(PlayerKeys, TheSavedTerrainLoadsBackToTheSameGrid) {
  Play(60);
  // The save follows the frame's last pump, so the grid is still the one saved.
  Machine().KeyDown(program_.Now(), Key::F2);
  Frames(1);
  const Terrain& now = S().Terrain;
  // A copy, because Grid() points into the live terrain, which the frames of the later Tap may
  // change.
  const std::vector<uint8_t> grid(now.Grid(), now.Grid() + now.Bytes());
  Machine().KeyUp(program_.Now(), Key::F2);
  const std::vector<fs::path> files = Saved();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].filename().string().starts_with("terrain-")) << files[0];
  EXPECT_EQ(files[0].extension(), ".bmp");
  EXPECT_NE(S().Message.Text.find("Terrain saved: " + files[0].string()), std::string::npos)
      << S().Message.Text;

  std::ifstream in(files[0], std::ios::binary);
  Program loaded(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
  loaded.Start();
  const Terrain& back = loaded.Shared().Terrain;
  // Both sizes must agree before the grids are compared: std::mismatch gets no end for the second
  // range and reads as many bytes from it as grid holds.
  ASSERT_EQ(back.Size.Width, now.Size.Width);
  ASSERT_EQ(back.Size.Height, now.Size.Height);
  const auto differs = std::mismatch(grid.begin(), grid.end(), back.Grid());
  EXPECT_EQ(differs.first, grid.end())
      << "byte " << (differs.first - grid.begin()) << ": " << int{*differs.first} << " then "
      << int{*differs.second};

  // A second save takes a name of its own.
  Tap(Key::F2);
  EXPECT_EQ(Saved().size(), 2u);
}

TEST_F(PlayerKeys, TheScreenshotIsThePictureOfTheWorldAsAPng) {
  Play(20);
  // The frame's pump sees the key; its picture, with no note yet, is the one taken.
  Machine().KeyDown(program_.Now(), Key::F12);
  Frames(1);
  // Copied before the next frame replaces it, since that one may already show the note about the
  // save.
  const std::vector<uint32_t> shown = Machine().LastFrame();
  Machine().KeyUp(program_.Now(), Key::F12);
  Frames(1);
  const std::vector<fs::path> files = Saved();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].filename().string().starts_with("screenshot-")) << files[0];
  platform::ReadableFile file(files[0].string());
  pictures::detail::PngReader png(file);
  // The buffer below is sized for exactly 640 by 480 pixels, so another size has to stop the test
  // before Decode writes into it.
  ASSERT_EQ(png.Width(), 640);
  ASSERT_EQ(png.Height(), 480);
  std::vector<uint32_t> pixels(640 * 480);
  png.Decode(pixels.data(), [] { return false; });
  // Just the 24 colour bits are compared; the top byte is cleared on both sides.
  for (uint32_t& pixel : pixels) pixel &= 0x00FFFFFF;
  std::vector<uint32_t> expected = shown;
  for (uint32_t& pixel : expected) pixel &= 0x00FFFFFF;
  EXPECT_EQ(pixels, expected);
}

TEST(PlayedChoices, TheSettingsStartTheControlsAndTheRunRecordsWhatChanged) {
  Options settings;
  settings.Vsync = true;
  settings.Keys[static_cast<size_t>(Action::Pause)] = {Key::K};
  Program program(Landscape(), settings);
  program.Start();
  State& s = program.Shared();
  EXPECT_TRUE(s.Controls.Vsync);
  program.Machine().KeyDown(program.Now(), Key::K);
  ASSERT_EQ(program.Frames(1), -1);
  EXPECT_TRUE(s.Controls.Paused);
  program.Machine().KeyUp(program.Now(), Key::K);
  // The offsets put V down, V up and F11 at successive times within the three frames. The game is
  // still paused by K here, so both switches must also work during a pause.
  program.Machine().KeyDown(program.Now() + 2, Key::V);
  program.Machine().KeyUp(program.Now() + 3, Key::V);
  program.Machine().KeyDown(program.Now() + 4, Key::F11);
  ASSERT_EQ(program.Frames(3), -1);
  ASSERT_TRUE(s.AtStart.has_value());
  EXPECT_TRUE(s.AtStart->Vsync);
  EXPECT_FALSE(s.AtStart->Windowed);
  EXPECT_FALSE(s.AtEnd.has_value()) << "recorded when a quit ends the run";
  program.Machine().KeyDown(program.Now(), Key::Q);
  ASSERT_EQ(program.Frames(2), kExitQuit);
  ASSERT_TRUE(s.AtEnd.has_value());
  EXPECT_FALSE(s.AtEnd->Vsync);
  EXPECT_TRUE(s.AtEnd->Windowed);
  // The pause key bound to K is the same at both ends, so it must not be listed; vsync went from
  // on to off and the window from no to yes.
  EXPECT_EQ(ChangedSettings(*s.AtStart, *s.AtEnd),
            (std::vector<std::pair<std::string, std::string>>{{"vsync", "off"}, {"window", "yes"}}));
}

class SavesThatFail : public PlayerKeys {
 protected:
  // The base constructor has already made the folder and started the program when this body runs.
  // A plain file then stands where the save folder should be, so no file can be created beneath
  // it.
  SavesThatFail() : PlayerKeys(SavingTo("a-file")) {
    std::ofstream(fs::path(program_.Folder()) / "a-file") << "mine";
  }
};

TEST_F(SavesThatFail, SayWhyInANoteAndOneLineAndTheGameGoesOn) {
  const fs::path blocker = fs::path(program_.Folder()) / "a-file";
  for (const Key key : {Key::F2, Key::F12}) {
    SCOPED_TRACE(platform::KeyName(key));
    // Standard error keeps growing, so its length before the key marks where this round's text
    // begins.
    const std::string before = program_.StandardError();
    Tap(key);
    Frames(1);
    const std::string said = program_.StandardError().substr(before.size());
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("cannot be saved: Path/File access error: " + blocker.string() +
                        " (Not a directory)"),
              std::string::npos)
        << said;
    EXPECT_NE(S().Message.Text.find("not saved"), std::string::npos) << S().Message.Text;
  }
  std::ifstream in(blocker);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "mine");
  Play(5);
}

TEST_F(SavesThatFail, ARestartWhoseTerrainIsGoneKeepsTheWorld) {
  Play(20);
  Tap(Key::P);  // so that the frames themselves change nothing
  const uint64_t world = SimulationHash(S());
  // black.bmp is the terrain the program was given. With it gone the restart must fail before it
  // has changed the running world.
  fs::remove(fs::path(program_.Folder()) / "black.bmp");
  Machine().KeyDown(program_.Now(), Key::F5);
  Frames(1);
  EXPECT_EQ(SimulationHash(S()), world);
  EXPECT_NE(program_.StandardError().find("the game cannot start again: "), std::string::npos)
      << program_.StandardError();
  Machine().KeyUp(program_.Now(), Key::F5);
  Frames(5);
}

}  // namespace
}  // namespace skarrow::testing
