// The headless back end: a scripted machine for tests and benchmarks.
#include "platform/headless/headless.h"

#include <algorithm>
#include <filesystem>

namespace platform::headless {

// Simulates a machine from a sorted script of events and a clock that moves only when told to. The
// input methods put events into script_; PollEvents advances the clock, hands over those that are
// due and updates the focus and display state with them. Present, the message calls and the cursor
// calls store what the program did, for a test to read back. Pumps and presents share one idle
// count, which ends a run whose script has run out.
HeadlessBackend::HeadlessBackend() : appPath_(std::filesystem::current_path().string()) {}

void HeadlessBackend::Schedule(uint32_t timeMs, const BackendEvent& event) {
  // upper_bound finds the place after events of equal time, which keeps their order of adding.
  // With times 10, 20, 20, 30 in the script, another 20 goes in just before the 30.
  const auto after = std::upper_bound(
      script_.begin(), script_.end(), timeMs,
      [](uint32_t time, const ScriptEvent& scheduled) { return time < scheduled.TimeMs; });
  script_.insert(after, ScriptEvent{timeMs, event});
  // Only the count starts again: once idleLimitReached_ is set, it stays set and each later pump
  // still adds a Close.
  idleSteps_ = 0;
}

namespace {

BackendEvent KeyEvent(BackendEvent::Kind kind, Key key, bool repeat = false) {
  BackendEvent event;
  event.Type = kind;
  event.Key = key;
  event.Repeat = repeat;
  return event;
}

BackendEvent Button(BackendEvent::Kind kind, MouseButton button) {
  BackendEvent event;
  event.Type = kind;
  event.Button = button;
  return event;
}

BackendEvent Plain(BackendEvent::Kind kind) {
  BackendEvent event;
  event.Type = kind;
  return event;
}

}  // namespace

using Kind = BackendEvent::Kind;

void HeadlessBackend::KeyDown(uint32_t timeMs, Key key) {
  Schedule(timeMs, KeyEvent(Kind::KeyDown, key));
}
void HeadlessBackend::KeyRepeat(uint32_t timeMs, Key key) {
  Schedule(timeMs, KeyEvent(Kind::KeyDown, key, true));
}
void HeadlessBackend::KeyUp(uint32_t timeMs, Key key) {
  Schedule(timeMs, KeyEvent(Kind::KeyUp, key));
}

void HeadlessBackend::MouseMove(uint32_t timeMs, int32_t dx, int32_t dy) {
  BackendEvent event = Plain(Kind::MouseMove);
  event.Dx = dx;
  event.Dy = dy;
  Schedule(timeMs, event);
}

void HeadlessBackend::PadButtonDown(uint32_t timeMs, int32_t pad, PadButton button) {
  Schedule(timeMs, BackendEvent{.Type = Kind::PadButtonDown, .Pad = pad, .PadControl = button});
}
void HeadlessBackend::PadButtonUp(uint32_t timeMs, int32_t pad, PadButton button) {
  Schedule(timeMs, BackendEvent{.Type = Kind::PadButtonUp, .Pad = pad, .PadControl = button});
}
void HeadlessBackend::PadAxisMotion(uint32_t timeMs, int32_t pad, PadAxis axis, int32_t value) {
  Schedule(timeMs,
           BackendEvent{.Type = Kind::PadAxisMotion, .Pad = pad, .Axis = axis, .AxisValue = value});
}
void HeadlessBackend::PadRemoved(uint32_t timeMs, int32_t pad) {
  Schedule(timeMs, BackendEvent{.Type = Kind::PadRemoved, .Pad = pad});
}

void HeadlessBackend::MouseButtonDown(uint32_t timeMs, MouseButton button) {
  Schedule(timeMs, Button(Kind::MouseButtonDown, button));
}
void HeadlessBackend::MouseButtonUp(uint32_t timeMs, MouseButton button) {
  Schedule(timeMs, Button(Kind::MouseButtonUp, button));
}
void HeadlessBackend::FocusLost(uint32_t timeMs) { Schedule(timeMs, Plain(Kind::FocusLost)); }
void HeadlessBackend::FocusGained(uint32_t timeMs) { Schedule(timeMs, Plain(Kind::FocusGained)); }
void HeadlessBackend::DisplayLostAt(uint32_t timeMs) { Schedule(timeMs, Plain(Kind::DisplayLost)); }
void HeadlessBackend::DisplayRegainedAt(uint32_t timeMs) {
  Schedule(timeMs, Plain(Kind::DisplayRegained));
}
void HeadlessBackend::Paint(uint32_t timeMs) { Schedule(timeMs, Plain(Kind::Paint)); }
// Kept outside script_, so it is not counted by PendingEvents and does not hold back the idle
// count. A second call replaces the time.
void HeadlessBackend::ConnectionLostAt(uint32_t timeMs) { connectionLostAt_ = timeMs; }
void HeadlessBackend::Close(uint32_t timeMs) { Schedule(timeMs, Plain(Kind::Close)); }

void HeadlessBackend::RequestStop() { stopRequested_ = true; }
bool HeadlessBackend::StopRequested() { return stopRequested_; }

size_t HeadlessBackend::PendingEvents() const { return script_.size(); }

void HeadlessBackend::SetTime(uint32_t ms) { now_ = ms; }
void HeadlessBackend::AdvanceTime(uint32_t ms) { now_ += ms; }

void HeadlessBackend::SetTimeSteps(uint32_t presentStepMs, uint32_t pumpStepMs) {
  presentStep_ = presentStepMs;
  pumpStep_ = pumpStepMs;
}

uint64_t HeadlessBackend::SleptMs() const { return slept_; }

void HeadlessBackend::SetProgramFolder(std::string path) { appPath_ = std::move(path); }

void HeadlessBackend::SetScreenSize(int32_t width, int32_t height) {
  screenWidth_ = width;
  screenHeight_ = height;
}

void HeadlessBackend::SetRandom(std::function<float()> source) { random_ = std::move(source); }

void HeadlessBackend::SetRandomSequence(std::vector<float> values) {
  // An empty list has no value to return and would make the modulo below divide by zero. Clearing
  // random_ instead makes ScriptedRandom return nullopt.
  if (values.empty()) {
    random_ = nullptr;
    return;
  }
  // The function owns both the list and its position, hence mutable. Three values are read at 0,
  // 1, 2 and then 0 again.
  random_ = [values = std::move(values), next = size_t{0}]() mutable {
    const float value = values[next];
    next = (next + 1) % values.size();
    return value;
  };
}

void HeadlessBackend::FailOperation(const std::string& operation, int32_t status, int32_t times) {
  // Replaces an earlier entry for the same name along with its remaining count, so times of 0
  // turns the failure off.
  failures_[operation] = Failure{status, times};
}

HeadlessAudio& HeadlessBackend::Audio() { return audio_; }
AudioOpening HeadlessBackend::OpenAudio(AudioSource& source) { return audio_.Open(source); }

void HeadlessBackend::SetIdleLimit(uint32_t pumpsAndPresents) { idleLimit_ = pumpsAndPresents; }
bool HeadlessBackend::IdleLimitReached() const { return idleLimitReached_; }

int32_t HeadlessBackend::PresentCount() const { return presentCount_; }
const std::vector<Presented>& HeadlessBackend::Presents() const { return presents_; }
const std::vector<uint32_t>& HeadlessBackend::LastFrame() const { return lastFrame_; }
int32_t HeadlessBackend::FrameWidth() const { return frameWidth_; }
int32_t HeadlessBackend::FrameHeight() const { return frameHeight_; }

void HeadlessBackend::OnPresent(std::function<void(const std::vector<uint32_t>&)> observer) {
  presentObserver_ = std::move(observer);
}

const std::vector<std::string>& HeadlessBackend::Messages() const { return messageBoxes_; }
const std::vector<std::string>& HeadlessBackend::ErrorLines() const { return errorLines_; }
const std::vector<CursorMove>& HeadlessBackend::CursorMoves() const { return cursorMoves_; }
bool HeadlessBackend::MouseCaptured() const { return mouseCaptured_; }
bool HeadlessBackend::WindowShown() const { return shown_; }
int32_t HeadlessBackend::PumpCount() const { return pumps_; }

// Older records go kKeptRecords at a time, so that each append costs little on average.
template <typename Record>
void HeadlessBackend::KeepRecent(std::vector<Record>& records, Record record) {
  // At 128 records the oldest 64 go and the append makes 65, so the newest 64 are still there at
  // every moment and the size never passes 128.
  if (records.size() == 2 * kKeptRecords) {
    records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(kKeptRecords));
  }
  records.push_back(std::move(record));
}

void HeadlessBackend::CountIdleStep() {
  // Steps count only while no event waits, however far off its time is; a limit of 0 turns
  // counting off.
  if (!script_.empty() || idleLimit_ == 0) return;
  if (++idleSteps_ >= idleLimit_) idleLimitReached_ = true;
}

void HeadlessBackend::ShowWindow() { shown_ = true; }

void HeadlessBackend::PollEvents(std::vector<BackendEvent>& events) {
  ++pumps_;
  // The clock moves before the search: at 90 with a step of 10, an event set for 100 is delivered
  // by this pump.
  now_ += pumpStep_;
  // The script is sorted by time, so everything before the first later event is due.
  const auto due = std::find_if(script_.begin(), script_.end(),
                                [this](const ScriptEvent& event) { return event.TimeMs > now_; });
  for (auto event = script_.begin(); event != due; ++event) {
    // State changes on delivery rather than on scheduling, so HasFocus and DisplayLost agree with
    // the events handed out. If one pump delivers both a loss and a gain, the later one decides.
    switch (event->Event.Type) {
      case Kind::FocusLost: focused_ = false; break;
      case Kind::FocusGained: focused_ = true; break;
      case Kind::DisplayLost: displayLost_ = true; break;
      case Kind::DisplayRegained: displayLost_ = false; break;
      default: break;
    }
    events.push_back(event->Event);
  }
  script_.erase(script_.begin(), due);
  // Reading and clearing in one atomic step gives one Close per pump, however many requests came
  // before it, and keeps a request that arrives just afterwards for the next pump.
  if (stopRequested_.exchange(false)) events.push_back(Plain(Kind::Close));
  // Counted after the erase, so the pump that empties the script is itself an idle step. Counting
  // before the check below lets the pump that reaches the limit carry the Close; when a present
  // reaches it, the next pump does.
  CountIdleStep();
  if (idleLimitReached_) events.push_back(Plain(Kind::Close));
}

void HeadlessBackend::Present(const uint32_t* pixels, int32_t width, int32_t height, bool vsync) {
  // Copies width x height words with no gap between rows, so the caller's buffer need not outlive
  // the call.
  lastFrame_.assign(pixels, pixels + static_cast<size_t>(width) * height);
  frameWidth_ = width;
  frameHeight_ = height;
  ++presentCount_;
  // Recorded before the clock moves: with a present step of 16 and nothing else advancing time,
  // the frames are stamped 0, 16, 32.
  KeepRecent(presents_, Presented{now_, vsync});
  // The observer runs once the frame, its size and its count are stored, so it can query them, and
  // the clock still shows the time of the present.
  if (presentObserver_) presentObserver_(lastFrame_);
  now_ += presentStep_;
  CountIdleStep();
}

uint32_t HeadlessBackend::Milliseconds() { return now_; }

void HeadlessBackend::Sleep(uint32_t ms) {
  now_ += ms;
  slept_ += ms;
}

int32_t HeadlessBackend::ScreenWidth() { return screenWidth_; }
int32_t HeadlessBackend::ScreenHeight() { return screenHeight_; }
void HeadlessBackend::PlaceCursor(int32_t x, int32_t y) {
  KeepRecent(cursorMoves_, CursorMove{x, y});
}
void HeadlessBackend::SetMouseCaptured(bool captured) { mouseCaptured_ = captured; }
void HeadlessBackend::ShowMessage(const std::string& text) { KeepRecent(messageBoxes_, text); }
bool HeadlessBackend::WriteErrorLine(const std::string& text) {
  KeepRecent(errorLines_, text);
  return true;
}
std::string HeadlessBackend::ProgramFolder() { return appPath_; }
bool HeadlessBackend::HasFocus() { return focused_; }
void HeadlessBackend::SetWholeDesktop(bool whole) { wholeDesktop_ = whole; }
bool HeadlessBackend::WholeDesktop() { return wholeDesktop_; }
bool HeadlessBackend::DisplayLost() { return displayLost_; }

std::string HeadlessBackend::DisplayConnectionFailure() {
  // An empty string means no failure. The set time itself already counts as lost.
  if (!connectionLostAt_ || now_ < *connectionLostAt_) return {};
  return "the display server closed the connection";
}

std::optional<float> HeadlessBackend::ScriptedRandom() {
  if (!random_) return std::nullopt;
  return random_();
}

int32_t HeadlessBackend::InjectedFailure(std::string_view operation) {
  const auto found = failures_.find(operation);
  // Spent entries stay in the map with 0 remaining and report no failure.
  if (found == failures_.end() || found->second.Remaining == 0) return 0;
  // A negative count is never lowered, so that failure repeats without end. With times of 2, two
  // calls return the status and the third returns 0.
  if (found->second.Remaining > 0) --found->second.Remaining;
  return found->second.Status;
}

}  // namespace platform::headless
