// Preparing a recording: a file the game itself reads or writes is never emptied to record into,
// nor is a terrain or a log that does not exist yet made under the recording's name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/headless/headless.h"
#include "replay/replay_format.h"
#include "replay/session.h"

namespace skarrow::replay {
namespace {

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RecordingTarget : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("recording-target-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "game");
    for (const char* name : {"game/Skarrow", "game/libGame.so", "game/black.bmp",
                             "game/Error.log", "mine.bmp", "my.log"}) {
      std::ofstream(folder_ / name) << "the contents of " << name;
    }
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Prepares a recording into `record` with the game's program folder under folder_.
  bool Prepared(const std::string& record, const std::string& terrain, const std::string& log) {
    Options settings;
    settings.RecordFile = (folder_ / record).string();
    if (!terrain.empty()) settings.TerrainFile = (folder_ / terrain).string();
    if (!log.empty()) settings.LogFile = (folder_ / log).string();
    const std::string programFolder = (folder_ / "game").string();
    return PrepareRun(settings, "test", [&] {
             auto headless = std::make_unique<platform::headless::HeadlessBackend>();
             headless->SetProgramFolder(programFolder);
             return headless;
           }).has_value();
  }

  std::filesystem::path folder_;
};

TEST_F(RecordingTarget, AFileOfTheGameIsRefusedAndKeptWhole) {
  struct Case {
    const char* Record;
    const char* Terrain;
    const char* Log;
  };
  for (const Case& row : {Case{"mine.bmp", "mine.bmp", ""}, Case{"my.log", "", "my.log"},
                          Case{"game/libGame.so", "", ""}, Case{"game/Skarrow", "", ""},
                          Case{"game/black.bmp", "", ""}, Case{"game/Error.log", "", ""},
                          Case{"game/../mine.bmp", "mine.bmp", ""},
                          Case{"new.bmp", "new.bmp", ""}, Case{"new.log", "", "new.log"}}) {
    SCOPED_TRACE(row.Record);
    const std::filesystem::path kept = std::filesystem::weakly_canonical(folder_ / row.Record);
    const std::string before = Contents(kept);
    EXPECT_FALSE(Prepared(row.Record, row.Terrain, row.Log));
    EXPECT_EQ(Contents(kept), before);
    EXPECT_EQ(std::filesystem::exists(kept), !before.empty());
  }
}

TEST_F(RecordingTarget, AnyOtherFileIsRecordedInto) {
  EXPECT_TRUE(Prepared("run.skr", "mine.bmp", "my.log"));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "run.skr"));
  // A file of the player's own that is neither the terrain nor the log may be replaced.
  EXPECT_TRUE(Prepared("mine.bmp", "", "my.log"));
}

// A replay's input means what it meant when it was recorded: it plays under the recorded run's
// controls, or the game's own when the file has none, never under the viewer's.
TEST_F(RecordingTarget, AReplayPlaysUnderTheControlsItWasRecordedWith) {
  Bindings recorded = DefaultBindings();
  recorded[static_cast<size_t>(Action::Fire)] = {platform::Key::Space};
  PadBindings recordedPad = DefaultPadBindings();
  recordedPad.Dig = {platform::PadButton::North};
  Options viewer;
  viewer.Keys[static_cast<size_t>(Action::Fire)] = {platform::Key::Enter};
  viewer.Pad.Dig = {};
  viewer.Verify = true;
  for (const bool withControls : {true, false}) {
    SCOPED_TRACE(withControls ? "with the controls' record" : "without");
    RecordEncoder records;
    if (withControls) records.Controls(recorded, recordedPad);
    records.End(0, 0);
    ReplayHeader header;
    header.ProgramVersion = "test";
    header.TerrainWidth = header.TerrainHeight = 8;
    viewer.ReplayFile = (folder_ / "run.skr").string();
    std::ofstream out(viewer.ReplayFile, std::ios::binary);
    for (const auto& part : {EncodePrefix(), EncodeChunk(EncodeHeader(header)),
                             EncodeChunk(records.Bytes())}) {
      out.write(reinterpret_cast<const char*>(part.data()),
                static_cast<std::streamsize>(part.size()));
    }
    out.close();
    const std::optional<replay::Run> run = PrepareRun(viewer, "test", [] { return nullptr; });
    ASSERT_TRUE(run);
    EXPECT_EQ(run->Settings.Keys, withControls ? recorded : DefaultBindings());
    EXPECT_EQ(run->Settings.Pad, withControls ? recordedPad : DefaultPadBindings());
  }
}

}  // namespace
}  // namespace skarrow::replay
