// Recording: the real back end's deliveries and answers, and the world's hashes, in the order
// the run made them.
#include "replay/recorder.h"

#include "platform/file_names.h"

namespace skarrow::replay {

namespace {
constexpr uint32_t kFlushEveryMs = 1000;
}  // namespace

Recorder::Recorder(std::unique_ptr<platform::Backend> real, std::unique_ptr<ReplayWriter> file,
                   RecordingFacts facts)
    : real_(std::move(real)), file_(std::move(file)), facts_(std::move(facts)) {
  // Runs under the game's own controls leave them out, so their files stay as they were.
  if (facts_.Keys != DefaultBindings() || facts_.Pad != DefaultPadBindings()) {
    records_.Controls(facts_.Keys, facts_.Pad);
  }
}

void Recorder::Started(const WorldView& world) {
  ReplayHeader header;
  header.ProgramVersion = facts_.ProgramVersion;
  header.TerrainWidth = world.TerrainWidth;
  header.TerrainHeight = world.TerrainHeight;
  header.TerrainHash = HashTerrain(world.Grid);
  if (header.TerrainHash != kDefaultTerrainHash) {
    const std::string path =
        facts_.TerrainPath.empty() ? real_->ProgramFolder() + "/black.bmp" : facts_.TerrainPath;
    if (auto packed = PackTerrain(path, kMaxEmbeddedTerrain, header.TerrainFileBytes)) {
      header.TerrainEmbedded = true;
      header.CompressedTerrain = std::move(*packed);
    } else {
      real_->WriteErrorLine("Skarrow: the terrain does not travel with the replay " +
                            file_->Path() +
                            " (it packs to more than 64 MiB or cannot be read again); to play "
                            "the replay, give it the same terrain with --terrain");
    }
  }
  file_->Append(EncodePrefix());
  file_->Append(EncodeChunk(EncodeHeader(header)));
  started_ = true;
  Commit();
  file_->Flush();
  lastFlush_ = lastSecond_ = real_->Milliseconds();
}

void Recorder::FrameDone(const WorldView& world) {
  ++frame_;
  if (frame_ % kFramesPerHash == 0) records_.Hash(frame_, HashWorld(world));
  const uint32_t now = real_->Milliseconds();
  if (now - lastSecond_ >= 1000) {
    records_.Second(frame_);
    lastSecond_ = now;
  }
  FlushIfDue();
}

void Recorder::PollEvents(std::vector<platform::BackendEvent>& events) {
  const size_t first = events.size();
  real_->PollEvents(events);
  ++pump_;
  for (size_t i = first; i < events.size(); ++i) records_.Event(pump_, events[i]);
  focus_.Fresh = displayLost_.Fresh = false;
  FlushIfDue();
}

// Each answer is asked of the real back end once between two pumps, and the replay records it
// where it changed: the program sees the same answer until the next pump, as a replay gives it.
bool Recorder::Answer(Sampled& answer, replay::Answer which, bool real) {
  answer.Fresh = true;
  if (real != answer.Value) {
    answer.Value = real;
    records_.AnswerChanged(pump_, which, real);
  }
  return answer.Value;
}

bool Recorder::HasFocus() {
  if (focus_.Fresh) return focus_.Value;
  return Answer(focus_, replay::Answer::HasFocus, real_->HasFocus());
}

bool Recorder::DisplayLost() {
  if (displayLost_.Fresh) return displayLost_.Value;
  return Answer(displayLost_, replay::Answer::DisplayLost, real_->DisplayLost());
}

int32_t Recorder::Ended(int32_t status) {
  if (!file_) return status;
  if (started_) {
    records_.End(frame_, status);
    Commit();
    file_.reset();  // flushes and closes
  } else {
    // A run that never started leaves nothing to replay, so no empty file stays behind.
    const std::string path = file_->Path();
    file_.reset();
    platform::RemoveFile(path);
  }
  return status;
}

void Recorder::Commit() {
  std::vector<uint8_t>& bytes = records_.Bytes();
  if (!started_ || bytes.empty()) return;
  file_->Append(EncodeChunk(bytes));
  bytes.clear();
}

void Recorder::FlushIfDue() {
  if (!started_) return;
  const uint32_t now = real_->Milliseconds();
  if (now - lastFlush_ < kFlushEveryMs) return;
  Commit();
  file_->Flush();
  lastFlush_ = now;
}

}  // namespace skarrow::replay
