// Replays of whole runs on the headless back end: a recorded random play verifies hash for hash,
// a file cut short verifies what it holds, and a changed library, another terrain and a full
// disk each give their one clear answer.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "program.h"
#include "random_play.h"
#include "replay/player.h"
#include "replay/recorder.h"

namespace skarrow::replay {
namespace {

using skarrow::testing::Program;

// Plays a seeded run through a recorder, then feeds the resulting file to a player in a fresh
// program and checks the one line it answers with. Recorded builds the recording program, Record
// drives it to its quit, and Verify parses the file and runs the playback; the file on disk is
// what links the two halves. A recording has to be finished before Verify or ParseReplay reads it.
// The remaining tests alter one thing between recording and playback, or break the recording
// itself, and pin the resulting status and text.
constexpr int32_t kFrames = 1500;

// Reads to the end of the stream; a file that cannot be opened gives an empty vector, not an
// error.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ReplayRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name make the folder unique, so tests run in parallel
    // processes do not share a replay file.
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("replay-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
    file_ = (folder_ / "run.skr").string();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A program whose run is recorded into file_; lines the recording reports go to reported_.
  std::unique_ptr<Program> Recorded(const std::vector<uint8_t>& terrain,
                                    const Program::Library& library = Program::Library::Copy()) {
    std::string why;
    // The callback appends to the fixture's own list, so the fixture must outlive the writer.
    auto writer = ReplayWriter::Open(
        file_, [this](const std::string& line) { reported_.push_back(line); }, why);
    EXPECT_TRUE(writer) << why;
    // Works on a copy: played_ must be set before this call, and the same keys and pad go both to
    // the program and into the recording's facts.
    Options settings = played_;
    settings.RecordFile = file_;
    // The factory captures locals by reference and moves the writer out, so it can serve only one
    // call, made before this function returns.
    auto program = std::make_unique<Program>(terrain, library, settings, [&](auto headless) {
      auto owned = std::make_unique<Recorder>(
          std::move(headless), std::move(writer),
          RecordingFacts{"test", "", settings.Keys, settings.Pad});
      // The raw pointer is taken before ownership passes on, because the frame observer and Ended
      // need the recorder later.
      recorder_ = owned.get();
      return owned;
    });
    program->Window().ObserveFrames(recorder_);
    return program;
  }

  // Records kFrames of seeded random play and the quit key on the given terrain; returns the
  // exit status and leaves the replay in file_.
  int32_t Record(const std::vector<uint8_t>& terrain,
                 const std::function<void(Program&)>& afterStart = {}) {
    const std::unique_ptr<Program> program = Recorded(terrain);
    program->Start();
    // Runs between the start and the first played frame, so a hook can queue input from the
    // current time or change the process's limits once the recording is open.
    if (afterStart) afterStart(*program);
    testing::RandomPlay play(20261226);
    for (int32_t frame = 0; frame < kFrames; ++frame) {
      play.BeforeFrame(*program);
      // Frames gives -1 while the run goes on, so a status of 0 or more means that it ended before
      // its kFrames frames were played.
      if (const int32_t status = program->Frames(1); status >= 0) return recorder_->Ended(status);
    }
    play.LetGo(*program);
    play.Quit(*program);
    // The quit key needs a few more frames to take effect; 20 leaves room for that.
    return recorder_->Ended(program->Frames(20));
  }

  // Status is -1 when the file could not be parsed, and Line then holds the parser's fault;
  // otherwise Line is the last answer the player gave.
  struct Verdict {
    int32_t Status;
    std::string Line;
  };
  Verdict Verify(const std::vector<uint8_t>& terrain,
                 const Program::Library& library = Program::Library::Copy()) {
    ParsedReplay parsed = ParseReplay(ReadAll(file_));
    EXPECT_TRUE(parsed.Contents) << parsed.Fault;
    if (!parsed.Contents) return {-1, parsed.Fault};
    Verdict verdict{-1, ""};
    Player* player = nullptr;
    Player::Settings how;
    how.Name = "run.skr";
    how.Answer = [&](const std::string& line) { verdict.Line = line; };
    Options settings;
    settings.DrawFrames = false;  // as --verify runs
    settings.Keys = parsed.Contents->Keys;  // as every playback does
    settings.Pad = parsed.Contents->Pad;
    Program program(terrain, library, settings, [&](auto headless) {
      headless->SetIdleLimit(0);
      // The contents move into the player here, which is why the keys and pad are copied into the
      // settings beforehand.
      auto owned = std::make_unique<Player>(std::move(headless), std::move(*parsed.Contents), how);
      player = owned.get();
      return owned;
    });
    program.Window().ObserveFrames(player);
    // Run goes on until the program ends by itself; the player then turns the exit status into the
    // verdict's status.
    verdict.Status = player->Ended(program.Run());
    return verdict;
  }

  std::filesystem::path folder_;
  std::string file_;
  std::vector<std::string> reported_;
  Options played_;  // the recorded runs' settings
  // Not owned: it is usable only while that program is alive, so Record calls Ended before its
  // local program goes.
  Recorder* recorder_ = nullptr;  // of the last Recorded program
};

TEST_F(ReplayRun, ARecordedRandomPlayVerifiesEveryHash) {
  const std::vector<uint8_t> terrain = testing::DefaultTerrain();
  ASSERT_EQ(Record(terrain), 0);
  const Verdict verdict = Verify(terrain);
  EXPECT_EQ(verdict.Status, 0);
  // The quit key comes in the pump of the frame after the last one that ends.
  EXPECT_EQ(verdict.Line, "replay run.skr: " + std::to_string(kFrames) + " frames, " +
                              std::to_string(kFrames / kFramesPerHash) + " hashes match");
  // The recording had nothing to report, so the matching hashes come from an undisturbed file.
  EXPECT_TRUE(reported_.empty());
}

TEST_F(ReplayRun, AControllerBesideTheRandomPlayVerifiesEveryHash) {
  using platform::PadAxis;
  using platform::PadButton;
  const std::vector<uint8_t> terrain = testing::DefaultTerrain();
  ASSERT_EQ(Record(terrain, [](Program& program) {
              // Over the run's first seconds: walk, aim, fire, move the cursor and dig.
              auto& m = program.Machine();
              // Event times are offsets from the current time, so they fall due while the random
              // play is running.
              const uint32_t t = program.Now();
              m.PadButtonDown(t + 100, 1, PadButton::DpadRight);
              m.PadAxisMotion(t + 200, 1, PadAxis::LeftY, -30000);
              m.PadAxisMotion(t + 300, 1, PadAxis::RightX, 25000);
              m.PadAxisMotion(t + 300, 2, PadAxis::RightTrigger, 32767);
              m.PadAxisMotion(t + 400, 1, PadAxis::LeftTrigger, 32767);
              m.PadButtonUp(t + 900, 1, PadButton::DpadRight);
              // Both pads are removed with a stick or trigger still held off its rest position, so
              // playback has to reproduce the removals as well as the motions.
              m.PadRemoved(t + 1200, 2);
              m.PadRemoved(t + 1500, 1);
            }),
            0);
  const Verdict verdict = Verify(terrain);
  EXPECT_EQ(verdict.Status, 0);
  EXPECT_EQ(verdict.Line, "replay run.skr: " + std::to_string(kFrames) + " frames, " +
                              std::to_string(kFrames / kFramesPerHash) + " hashes match");
}

TEST_F(ReplayRun, ARunUnderItsOwnControlsVerifiesUnderThem) {
  // The walk turned round, and the fire and the push swapped, on both the keys and the pad.
  auto swap = [](auto& bindings, Action one, Action other) {
    std::swap(bindings[static_cast<size_t>(one)], bindings[static_cast<size_t>(other)]);
  };
  swap(played_.Keys, Action::WalkLeft, Action::WalkRight);
  swap(played_.Keys, Action::Fire, Action::Push);
  swap(played_.Pad.Actions, Action::Fire, Action::Push);
  const std::vector<uint8_t> terrain = testing::DefaultTerrain();
  ASSERT_EQ(Record(terrain), 0);
  const auto parsed = ParseReplay(ReadAll(file_));
  ASSERT_TRUE(parsed.Contents) << parsed.Fault;
  // Compares the stored controls before playing, which tells a wrong recording from a wrong
  // playback.
  EXPECT_EQ(parsed.Contents->Keys, played_.Keys);
  EXPECT_EQ(parsed.Contents->Pad, played_.Pad);
  const Verdict verdict = Verify(terrain);
  EXPECT_EQ(verdict.Status, 0) << verdict.Line;
}

TEST_F(ReplayRun, TheDefaultTerrainStaysOutOfTheFileAndAnotherTravelsWithIt) {
  ASSERT_EQ(Record(testing::DefaultTerrain()), 0);
  const auto plain = ParseReplay(ReadAll(file_));
  ASSERT_TRUE(plain.Contents) << plain.Fault;
  EXPECT_FALSE(plain.Contents->Header.TerrainEmbedded)
      << "kDefaultTerrainHash is not the hash of the build's default terrain";

  // Colours the rows numbered above 300 and leaves the rest 0, which gives a bitmap unlike the
  // default terrain.
  const auto own =
      testing::MakeBitmap(640, 480, [](int32_t, int32_t y) { return y > 300 ? 0x806040u : 0u; });
  // Records into the same file_, so the first replay had to be parsed before this.
  ASSERT_EQ(Record(own), 0);
  const auto embedded = ParseReplay(ReadAll(file_));
  ASSERT_TRUE(embedded.Contents) << embedded.Fault;
  EXPECT_TRUE(embedded.Contents->Header.TerrainEmbedded);
  EXPECT_EQ(embedded.Contents->Header.TerrainFileBytes, own.size());
}

TEST_F(ReplayRun, AFileCutShortVerifiesTheFramesItHoldsAndSaysSo) {
  const std::vector<uint8_t> terrain = testing::DefaultTerrain();
  ASSERT_EQ(Record(terrain), 0);
  // Keep the chunks of the first part of the run, as a crash leaves them.
  std::vector<uint8_t> bytes = ReadAll(file_);
  // Steps from chunk to chunk: the first four bytes of a chunk's head hold the length of what
  // follows the head. A length of 100 moves the offset by kChunkHeadBytes + 100. The run must fill
  // at least four chunks.
  size_t at = kPrefixBytes;
  for (int chunk = 0; chunk < 4; ++chunk) {
    uint32_t length;
    std::memcpy(&length, &bytes[at], 4);
    at += kChunkHeadBytes + length;
  }
  bytes.resize(at);
  // The temporary stream closes at the end of this statement, so the shortened file is complete on
  // disk before Verify opens it.
  std::ofstream(file_, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));

  const Verdict verdict = Verify(terrain);
  EXPECT_EQ(verdict.Status, 0);
  // The frame number is left open, since it depends on how much of the run four chunks hold.
  EXPECT_NE(verdict.Line.find(" hashes match; the file ends early, after frame "),
            std::string::npos)
      << verdict.Line;
}

TEST_F(ReplayRun, APlantedChangeInTheStepIsNamedAtTheFirstHashAfterIt) {
  const std::vector<uint8_t> terrain = testing::DefaultTerrain();
  ASSERT_EQ(Record(terrain), 0);
  // The edit ignores the bytes it is given and returns another library whole; only the playback
  // uses it, the recording ran on the plain copy.
  const auto planted =
      Program::Library::Edited([](std::vector<uint8_t>) { return ReadAll(SKARROW_PLANTED_GAME); });
  const Verdict verdict = Verify(terrain, planted);
  EXPECT_EQ(verdict.Status, 1);
  // rfind with position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(verdict.Line.rfind("replay run.skr: frame 120 differs first in the particle pool", 0),
            0u)
      << verdict.Line;
  EXPECT_NE(verdict.Line.find("; 1 hashes matched before it"), std::string::npos) << verdict.Line;
}

TEST_F(ReplayRun, AnotherTerrainIsRefusedWithBothHashes) {
  ASSERT_EQ(Record(testing::DefaultTerrain()), 0);
  const auto other =
      testing::MakeBitmap(640, 480, [](int32_t, int32_t y) { return y > 400 ? 0xFFFFFFu : 0u; });
  const Verdict verdict = Verify(other);
  EXPECT_EQ(verdict.Status, 1);
  EXPECT_EQ(verdict.Line.rfind("replay run.skr: refused: the terrain given (640 x 480, hash 0x", 0),
            0u)
      << verdict.Line;
  // The recorded terrain's size and hash are spelled out, so a new default terrain needs a new
  // text here.
  EXPECT_NE(
      verdict.Line.find("is not the one it was recorded on (1280 x 960, hash 0x2C0B8A674CDEC206)"),
      std::string::npos)
      << verdict.Line;
}

TEST_F(ReplayRun, ARunThatEndsOnAnErrorNamesItsReplayBesideTheLog) {
  // The step cannot be bound: the first frame ends the run with error 453.
  const std::unique_ptr<Program> program =
      Recorded(testing::DefaultTerrain(), Program::Library::Without("AdvancePState"));
  EXPECT_EQ(recorder_->Ended(program->Run()), 1);
  const std::string standardError = program->StandardError();
  EXPECT_NE(standardError.find("/Error.log and the replay " + file_ + ")\n"), std::string::npos)
      << standardError;
  const auto parsed = ParseReplay(ReadAll(file_));
  ASSERT_TRUE(parsed.Contents) << parsed.Fault;
  // A run that fails still closes its replay: the last record carries exit status 1, and the file
  // counts as complete.
  EXPECT_TRUE(parsed.Contents->Complete);
  EXPECT_EQ(parsed.Contents->Records.back().Status, 1);
}

TEST_F(ReplayRun, AFullDiskStopsTheRecordingWithOneLineAndThePlayGoesOn) {
  // A file-size limit stands in for the full disk: the write that passes it fails.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  // Only the soft limit is lowered; the hard one stays, so the old value can be restored
  // afterwards.
  small.rlim_cur = 2048;  // the log stays below it
  // The limit holds for the whole process, so it is set only after the start and lifted before the
  // checks.
  const int32_t status =
      Record(testing::DefaultTerrain(), [&](Program&) { setrlimit(RLIMIT_FSIZE, &small); });
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0);

  EXPECT_EQ(status, 0) << "the game did not play on to its quit";
  // Many frames follow the failed write, yet the failure is reported once.
  ASSERT_EQ(reported_.size(), 1u);
  EXPECT_EQ(reported_[0].rfind(
                "the recording into " + file_ + " stopped: File too large; the game plays on", 0),
            0u)
      << reported_[0];
  const auto parsed = ParseReplay(ReadAll(file_));
  ASSERT_TRUE(parsed.Contents) << "the file does not end on a whole chunk: " << parsed.Fault;
  // The file parses as whole chunks but has no proper end, unlike the run that ended on an error.
  EXPECT_FALSE(parsed.Contents->Complete);
}

}  // namespace
}  // namespace skarrow::replay
