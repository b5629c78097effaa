// Preparing a recording or a replay: the file checked or created before anything starts, the
// embedded terrain unpacked into memory, no log for a replay unless one was asked for.
#include "replay/session.h"

#include <cstdio>

#include "error_logging.h"
#include "platform/file_names.h"
#include "platform/headless/headless.h"
#include "platform/readable_file.h"
#include "platform/sdl/sdl_backend.h"
#include "replay/player.h"
#include "replay/recorder.h"

namespace skarrow::replay {

namespace {

// A replay holds at most a 64 MiB terrain and its records: far less than this.
constexpr uint64_t kMaxReplayBytes = uint64_t{1} << 30;

void Say(const std::string& line) { std::fprintf(stderr, "Skarrow: %s\n", line.c_str()); }

// The whole file, refusing what is not a regular file or is larger than any replay.
std::optional<std::vector<uint8_t>> ReadReplayFile(const std::string& path, std::string& why) {
  platform::FileFault fault;
  std::optional<std::vector<uint8_t>> bytes = platform::ReadWholeFile(path, kMaxReplayBytes, fault);
  if (!bytes) {
    why = fault.What == platform::FileFault::Kind::TooLarge
              ? "it has " + std::to_string(fault.Size) + " bytes, more than any replay"
              : fault.Words;
  }
  return bytes;
}

std::optional<Run> PrepareReplay(Options settings, const WindowMaker& openWindow) {
  const std::string name = settings.ReplayFile;
  std::string why;
  const std::optional<std::vector<uint8_t>> file = ReadReplayFile(name, why);
  if (!file) {
    Say("replay " + name + " cannot be read: " + why);
    return std::nullopt;
  }
  ParsedReplay parsed = ParseReplay(*file);
  if (!parsed.Contents) {
    Say("replay " + name + " is refused: " + parsed.Fault);
    return std::nullopt;
  }
  Replay& replay = *parsed.Contents;

  // The terrain that travels with the replay, unless the player names one.
  std::optional<platform::WritableFile> terrain;
  if (replay.Header.TerrainEmbedded && settings.TerrainFile.empty()) {
    terrain =
        UnpackTerrain(replay.Header.CompressedTerrain, replay.Header.TerrainFileBytes, why);
    if (!terrain) {
      Say("replay " + name + " is refused: " + why);
      return std::nullopt;
    }
    settings.TerrainFile = terrain->Path();
  }
  replay.Header.CompressedTerrain = {};
  // The recorded input means what it meant when it was recorded, whatever the viewer's own
  // settings bind.
  settings.Keys = replay.Keys;
  settings.Pad = replay.Pad;

  // A replay's run keeps no log, so that the log of the run it shows stays as it was.
  if (settings.LogFile.empty()) settings.LogFile = "/dev/null";
  // Nor does it save what the recorded run saved: the saves of a replay are the player's, not
  // the viewer's, and a verification writes nothing.
  settings.SaveFolder.clear();

  Player::Settings how;
  how.How = settings.Verify ? Player::Mode::Verify : Player::Mode::Watch;
  how.Name = name;
  how.FramesPerSecond = settings.FramesPerSecond;
  how.Answer = [](const std::string& line) {
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
  };
  settings.FramesPerSecond = 0;  // the player keeps the pace
  settings.DrawFrames = !settings.Verify;

  Run run;
  std::unique_ptr<platform::Backend> real;
  if (settings.Verify) {
    auto headless = std::make_unique<platform::headless::HeadlessBackend>();
    headless->SetProgramFolder(platform::FindProgramFolder());
    headless->SetIdleLimit(0);
    real = std::move(headless);
  } else {
    real = openWindow();
  }
  auto player = std::make_unique<Player>(std::move(real), std::move(replay), std::move(how));
  run.Observer = player.get();
  run.Backend = std::move(player);
  run.Settings = std::move(settings);
  run.EmbeddedTerrain = std::move(terrain);
  return run;
}

// The recording empties its file first: refused when that file is one the game reads or writes
// (the terrain, the log, or any file of the program's folder: the program, the library, the
// default terrain and its log); the terrain and the log count under their own name even before
// they exist. Returns what the file is, or nothing when it is none of these.
std::string FileOfTheGame(const Options& settings, const std::string& programFolder) {
  const std::string& file = settings.RecordFile;
  auto named = [&file](const std::string& other) {
    return platform::SameFile(file, other) || platform::SamePath(file, other);
  };
  if (!settings.TerrainFile.empty() && named(settings.TerrainFile)) return "the terrain";
  if (!settings.LogFile.empty() && settings.LogFile != kLogOnStandardError &&
      named(settings.LogFile)) {
    return "the log";
  }
  for (const std::string& name : platform::FolderEntries(programFolder)) {
    if (platform::SameFile(file, programFolder + "/" + name)) {
      return "the program folder's " + name;
    }
  }
  return {};
}

std::optional<Run> PrepareRecording(Options settings, const std::string& programVersion,
                                    const WindowMaker& openWindow) {
  std::string why;
  std::unique_ptr<platform::Backend> real = openWindow();
  platform::Backend& window = *real;
  if (const std::string what = FileOfTheGame(settings, window.ProgramFolder()); !what.empty()) {
    Say("cannot record into " + settings.RecordFile + ": it is " + what +
        ", which the recording would overwrite");
    return std::nullopt;
  }
  auto file = ReplayWriter::Open(
      settings.RecordFile,
      [&window](const std::string& line) { window.WriteErrorLine("Skarrow: " + line); }, why);
  if (!file) {
    Say("cannot record into " + settings.RecordFile + ": " + why);
    return std::nullopt;
  }
  RecordingFacts facts;
  facts.ProgramVersion = programVersion;
  facts.TerrainPath = settings.TerrainFile;
  facts.Keys = settings.Keys;
  facts.Pad = settings.Pad;
  auto recorder = std::make_unique<Recorder>(std::move(real), std::move(file), std::move(facts));
  Run run;
  run.Observer = recorder.get();
  run.Backend = std::move(recorder);
  run.Settings = std::move(settings);
  return run;
}

}  // namespace

std::optional<Run> PrepareRun(const Options& settings, const std::string& programVersion,
                              const WindowMaker& openWindow) {
  if (!settings.ReplayFile.empty()) return PrepareReplay(settings, openWindow);
  if (!settings.RecordFile.empty()) return PrepareRecording(settings, programVersion, openWindow);
  Run run;
  run.Backend = openWindow();
  run.Settings = settings;
  return run;
}

}  // namespace skarrow::replay
