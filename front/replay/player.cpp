// Playback: the recorded deliveries and answers at the same pumps, the recorded hashes checked
// at the same frames, and in the window the viewer's own keys and the recorded pace.
#include "replay/player.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace skarrow::replay {

namespace {

using platform::BackendEvent;

constexpr int32_t kMaxSpeedStep = 4;  // 16 times the recorded pace
constexpr double kDefaultFrameMs = 1000.0 / 60;
constexpr uint32_t kPausedPollMs = 15;
constexpr double kMostBehindMs = 250;  // later than this, the pace starts afresh

bool PumpBound(const ReplayRecord& record) {
  return record.What == ReplayRecord::Type::Event || record.What == ReplayRecord::Type::Answer;
}

std::string Hex(uint64_t value) {
  char text[19];
  std::snprintf(text, sizeof text, "0x%016" PRIX64, value);
  return text;
}

}  // namespace

Player::Player(std::unique_ptr<platform::Backend> real, Replay replay, Settings settings)
    : real_(std::move(real)), replay_(std::move(replay)), settings_(std::move(settings)) {
  for (const ReplayRecord& record : replay_.Records) {
    if (record.What == ReplayRecord::Type::Second) marks_.push_back(record.At);
  }
  std::vector<BackendEvent> none;
  ReplayPump(none);  // the answers given before the first pump
}

const ReplayRecord* Player::Next() const {
  return next_ < replay_.Records.size() ? &replay_.Records[next_] : nullptr;
}

void Player::Fail(std::string why) {
  if (!failure_.empty()) return;
  failure_ = std::move(why);
  if (settings_.How == Mode::Verify) {
    quit_ = true;  // the first difference is the answer
  } else {
    real_->WriteErrorLine("Skarrow: replay " + settings_.Name + ": " + failure_ +
                          "; from here on the playback no longer shows the recorded run");
  }
}

std::string Player::Verdict() const {
  const std::string name = "replay " + settings_.Name + ": ";
  if (!failure_.empty()) return name + failure_;
  std::string verdict = name + std::to_string(frame_) + " frames, " +
                        std::to_string(hashesMatched_) + " hashes match";
  if (!replay_.Complete) {
    verdict += "; the file ends early, after frame " + std::to_string(replay_.LastFrame) +
               " (its run did not close it)";
  }
  return verdict;
}

void Player::Started(const WorldView& world) {
  const ReplayHeader& header = replay_.Header;
  const uint64_t hash = HashTerrain(world.Grid);
  if (world.TerrainWidth != header.TerrainWidth || world.TerrainHeight != header.TerrainHeight ||
      hash != header.TerrainHash) {
    Fail("refused: the terrain given (" + std::to_string(world.TerrainWidth) + " x " +
         std::to_string(world.TerrainHeight) + ", hash " + Hex(hash) +
         ") is not the one it was recorded on (" + std::to_string(header.TerrainWidth) + " x " +
         std::to_string(header.TerrainHeight) + ", hash " + Hex(header.TerrainHash) + ")");
    quit_ = true;
  }
}

void Player::FrameDone(const WorldView& world) {
  ++frame_;
  while (const ReplayRecord* record = Next()) {
    if (PumpBound(*record) || record->At > frame_) break;
    ++next_;
    if (record->At < frame_) {
      Fail("frame " + std::to_string(frame_) + ": the run no longer follows the recording");
    } else if (record->What == ReplayRecord::Type::Hash && failure_.empty()) {
      const std::string differs = FirstDifference(record->World, HashWorld(world));
      if (differs.empty()) {
        ++hashesMatched_;
      } else {
        Fail("frame " + std::to_string(frame_) + " differs first in " + differs + "; " +
             std::to_string(hashesMatched_) + " hashes matched before it");
      }
    }
  }
  if (settings_.How == Mode::Watch) {
    WaitWhilePaused();
    KeepPace();
  }
}

void Player::PollEvents(std::vector<BackendEvent>& events) {
  if (settings_.How == Mode::Watch) ReadViewerKeys();
  ++pump_;
  ReplayPump(events);
  // The run ends where the replay does, or where the viewer or the first difference ends it.
  if (quit_ || Next() == nullptr) events.push_back(BackendEvent{.Type = BackendEvent::Kind::Close});
}

// What the recording holds for the current pump, or for the start-up before the first one.
void Player::ReplayPump(std::vector<BackendEvent>& events) {
  while (const ReplayRecord* record = Next()) {
    if (!PumpBound(*record) || record->At > pump_) break;
    ++next_;
    if (record->At < pump_) {
      Fail("frame " + std::to_string(frame_ + 1) + ": the run no longer follows the recording");
    } else if (record->What == ReplayRecord::Type::Event) {
      events.push_back(record->Event);
    } else if (record->Which == Answer::HasFocus) {
      focus_ = record->Value;
    } else {
      displayLost_ = record->Value;
    }
  }
}

int32_t Player::Ended(int32_t status) {
  int32_t recorded = 0;
  for (const ReplayRecord& record : replay_.Records) {
    if (record.What == ReplayRecord::Type::End) recorded = record.Status;
  }
  if (status != 0 && status != recorded) {
    Fail("the replayed run ended with status " + std::to_string(status) + " after frame " +
         std::to_string(frame_) + (lastErrorLine_.empty() ? "" : ": " + lastErrorLine_));
  }
  if (settings_.How == Mode::Verify) {
    if (settings_.Answer) settings_.Answer(Verdict());
    return Status();
  }
  return failure_.starts_with("refused") ? 1 : status;
}

bool Player::WriteErrorLine(const std::string& text) {
  lastErrorLine_ = text;
  return settings_.How == Mode::Verify || real_->WriteErrorLine(text);
}

void Player::Present(const uint32_t* pixels, int32_t width, int32_t height, bool vsync) {
  if (settings_.How == Mode::Verify) return;
  shown_.assign(pixels, pixels + static_cast<size_t>(width) * height);
  shownWidth_ = width;
  shownHeight_ = height;
  real_->Present(pixels, width, height, vsync);
}

void Player::ReadViewerKeys() {
  std::vector<BackendEvent> events;
  real_->PollEvents(events);
  for (const BackendEvent& event : events) {
    if (event.Type == BackendEvent::Kind::Close) quit_ = true;
    if (event.Type == BackendEvent::Kind::Paint && !shown_.empty()) {
      real_->Present(shown_.data(), shownWidth_, shownHeight_, false);
    }
    if (event.Type != BackendEvent::Kind::KeyDown || event.Repeat) continue;
    using platform::Key;
    switch (event.Key) {
      case Key::Q:
      case Key::Escape: quit_ = true; break;
      case Key::P: paused_ = !paused_; break;
      case Key::Equals: speedStep_ = std::min(speedStep_ + 1, kMaxSpeedStep); break;
      case Key::Minus: speedStep_ = std::max(speedStep_ - 1, -kMaxSpeedStep); break;
      case Key::Period: stepOnce_ = paused_; break;
      default: break;
    }
  }
}

void Player::WaitWhilePaused() {
  if (!paused_) return;
  while (paused_ && !stepOnce_ && !quit_) {
    real_->Sleep(kPausedPollMs);
    ReadViewerKeys();
  }
  stepOnce_ = false;
  dueMs_ = 0;  // the pace starts afresh after a pause
}

// Each recorded second lasts a second: its frames are spread evenly over it, or over 1/N s
// each with --fps N; the speed keys halve or double that.
void Player::KeepPace() {
  double frameMs =
      settings_.FramesPerSecond > 0 ? 1000.0 / settings_.FramesPerSecond : kDefaultFrameMs;
  if (settings_.FramesPerSecond == 0) {
    while (paceMark_ < marks_.size() && marks_[paceMark_] < frame_) ++paceMark_;
    if (paceMark_ < marks_.size()) {
      const uint32_t from = paceMark_ == 0 ? 0 : marks_[paceMark_ - 1];
      frameMs = 1000.0 / std::max<uint32_t>(marks_[paceMark_] - from, 1);
      frameMs_ = frameMs;
    } else if (frameMs_ > 0) {
      frameMs = frameMs_;  // past the last recorded second, its pace goes on
    }
  }
  frameMs = speedStep_ >= 0 ? frameMs / (1 << speedStep_) : frameMs * (1 << -speedStep_);

  const double now = real_->Milliseconds();
  // Far behind, or a clock that went round: the pace starts afresh.
  if (dueMs_ == 0 || now - dueMs_ > kMostBehindMs || dueMs_ - now > 1000) dueMs_ = now;
  dueMs_ += frameMs;
  if (dueMs_ > now) real_->Sleep(static_cast<uint32_t>(dueMs_ - now));
}

}  // namespace skarrow::replay
