// soak_run: the program on the headless back end under random play, checked after every frame,
// then ended with the quit key. Prints its figures; exits 1 on the first failed check, naming
// the frame.
//
//   soak_run --frames N --seed S [--warm-up W]
//
// The live heap is measured from the end of the warm-up (W frames, by default 2000 or a quarter
// of the run, whichever is fewer) and may not grow past kHeapMarginBytes from there.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "error_logging.h"
#include "frame_checks.h"
#include "memory_use.h"
#include "random_play.h"

namespace skarrow::testing {
namespace {

// Growth of exactly 65536 bytes still passes; CheckHeap fails from 65537.
constexpr size_t kHeapMarginBytes = 64 * 1024;
constexpr int32_t kQuitFrames = 10;  // frames the quit key may take to end the run

struct Options {
  int64_t Frames = 0;
  uint64_t Seed = 1;
  // Negative means that no warm-up was given; ParseOptions then works one out, so the run itself
  // sees a settled value.
  int64_t WarmUp = -1;
};

// Reads name and value pairs in any order, a repeated name keeping its last value. An unknown name
// or a value with trailing characters, such as "10x", gives nothing, and main then prints the
// usage.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    char* end = nullptr;
    const unsigned long long value = std::strtoull(argv[i + 1], &end, 10);
    if (*end != '\0') return std::nullopt;
    if (name == "--frames") {
      options.Frames = static_cast<int64_t>(value);
    } else if (name == "--seed") {
      options.Seed = value;
    } else if (name == "--warm-up") {
      options.WarmUp = static_cast<int64_t>(value);
    } else {
      return std::nullopt;
    }
  }
  // argc counts the program's name, so whole pairs leave it odd: "soak_run --frames 100" has 3. An
  // even argc means a last name without its value, which the loop above stepped over.
  if (argc % 2 == 0 || options.Frames <= 0) return std::nullopt;
  // With 10000 frames the quarter is 2500, so the warm-up is 2000; with 400 frames it is 100.
  if (options.WarmUp < 0) options.WarmUp = std::min<int64_t>(2000, options.Frames / 4);
  // At least one frame has to follow the warm-up, or no heap figure would ever be compared with
  // the one taken there.
  if (options.WarmUp >= options.Frames) return std::nullopt;
  return options;
}

// The log of a run that ended on the quit key: its start-up, a surface rebuild for each display
// loss that a frame waited out, the shutdown, and no error. Counts the rebuilds.
std::optional<std::string> CheckLog(const std::vector<std::string>& log, int64_t& rebuilds) {
  auto at = [&](std::string_view line) { return std::find(log.begin(), log.end(), line); };
  // The size test comes first, as front, back and size() - 2 need lines to look at.
  if (log.size() < 4 || !log.front().starts_with("Log started - ") ||
      !log.back().starts_with("Log ended - ") || log[log.size() - 2] != "Game end.") {
    return "the log does not run from its start stamp to \"Game end.\" and its end stamp";
  }
  const auto started = at("Starting game!");
  const auto quitting = at("Quitting game..");
  // A missing "Quitting game.." passes here, since end() is not before started. The loop below
  // then runs on to "Game end." and reports that as the unexpected line.
  if (started == log.end() || quitting < started)
    return "no \"Starting game!\" before \"Quitting game..\"";
  rebuilds = 0;
  for (auto line = started + 1; line != quitting; ++line) {
    if (*line == "Copying blue boxes to other surface..") {
      ++rebuilds;
    } else if (*line != "Creating another surface.." && *line != "    Done.") {
      return "an unexpected line while the game ran: " + *line;
    }
  }
  // The loop has already turned down error lines between start and quit; this scan of the whole
  // log finds those of the start-up and the shutdown.
  if (std::any_of(log.begin(), log.end(),
                  [](const std::string& line) { return line.starts_with("Error no:"); })) {
    return "the log records an error";
  }
  return std::nullopt;
}

class Soak {
 public:
  explicit Soak(const Options& options)
      : options_(options),
        program_(DefaultTerrain()),
        play_(options.Seed),
        checks_(program_.Shared()) {
    // As the load event does: the log first, then the start-up.
    program_.Shared().Log.Start();
    program_.Start();
  }

  // Input is scheduled before each frame because the frame's own pump delivers it; the checks then
  // look at the state that frame left. The first fault ends the run with 1, and 0 needs a clean
  // quit as well.
  int Run() {
    const auto start = std::chrono::steady_clock::now();
    for (frame_ = 1; frame_ <= options_.Frames; ++frame_) {
      play_.BeforeFrame(program_);
      if (auto fault = RunFrame()) return Fail(*fault);
      if (auto fault = checks_.AfterFrame()) return Fail(*fault);
      if (auto fault = CheckHeap()) return Fail(*fault);
    }
    // Time, heap and resident set are taken before Quit, so the quiet frames and the shutdown have
    // no part in the figures.
    seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    endHeap_ = LiveHeapBytes();
    endRss_ = ReadResidentSet();
    if (auto fault = Quit()) return Fail(*fault);
    Print(stdout);
    return 0;
  }

 private:
  // Runs one frame and turns each way it can go wrong into a description. Frames gives -1 while
  // the process lives on; any other status is a fault here, as the play has not pressed the quit
  // key yet. A run-time error is caught here so that Fail can name the frame, where main would
  // report it as a failed start-up.
  std::optional<std::string> RunFrame() {
    try {
      const int32_t status = program_.Frames(1);
      if (program_.Machine().IdleLimitReached()) {
        return "the frame did not end: it pumped on with nothing left to deliver";
      }
      if (status != -1) return "the process ended with status " + std::to_string(status);
    } catch (const platform::RuntimeError& error) {
      return "run-time error " + std::to_string(error.Number()) + ": " + error.Description();
    }
    return std::nullopt;
  }

  std::optional<std::string> CheckHeap() {
    if (frame_ < options_.WarmUp) return std::nullopt;
    const size_t heap = LiveHeapBytes();
    // The end of this frame sets the base for all later ones: with 1000000 bytes here, a later
    // frame may hold up to 1065536. The resident set is only noted for the report and has no
    // limit.
    if (frame_ == options_.WarmUp) {
      warmHeap_ = mostHeap_ = heap;
      warmRss_ = ReadResidentSet();
      return std::nullopt;
    }
    // Raised before the test, so that the report of a failure includes the heap that caused it.
    mostHeap_ = std::max(mostHeap_, heap);
    if (heap > warmHeap_ + kHeapMarginBytes) {
      return "the live heap grew to " + std::to_string(heap) + " bytes, " +
             std::to_string(heap - warmHeap_) + " more than at the end of the warm-up";
    }
    return std::nullopt;
  }

  // Every key and button let go and the focus back, two quiet frames, then the quit key.
  std::optional<std::string> Quit() {
    // Numbering goes on past the run: after 1000 frames the quiet ones are 1001 and 1002, and the
    // quit key has 1003 to 1012 to take effect.
    frame_ = options_.Frames + 1;
    play_.LetGo(program_);
    for (int i = 0; i < 2; ++i, ++frame_) {
      if (auto fault = RunFrame()) return fault;
    }
    play_.Quit(program_);
    for (int i = 0; i < kQuitFrames; ++i, ++frame_) {
      try {
        const int32_t status = program_.Frames(1);
        if (status == -1) continue;
        if (status != 0)
          return "the quit key ended the process with status " + std::to_string(status);
        // The log can be judged only now, since CheckLog expects the shutdown's closing lines at
        // its end.
        return CheckLog(program_.Log(), rebuilds_);
      } catch (const platform::RuntimeError& error) {
        return "run-time error " + std::to_string(error.Number()) + ": " + error.Description();
      }
    }
    return "the quit key did not end the process";
  }

  int Fail(const std::string& fault) {
    std::fprintf(stderr, "soak_run: FAILED at frame %lld: %s\n", static_cast<long long>(frame_),
                 fault.c_str());
    Print(stderr);
    return 1;
  }

  void Print(std::FILE* out) const {
    // frame_ is the frame under way, so a failure in frame 5 reports 4 frames done. While quitting
    // it is past the run's length, and the cap keeps those extra frames out.
    const int64_t frames = std::min(frame_ - 1, options_.Frames);
    std::fprintf(out, "soak_run: seed %llu, %lld of %lld frames",
                 static_cast<unsigned long long>(options_.Seed), static_cast<long long>(frames),
                 static_cast<long long>(options_.Frames));
    // seconds_ stays 0 when the run fails in its loop, and the timing is left out. Once it is set,
    // every frame has run, so the division has at least one frame.
    if (seconds_ > 0) {
      std::fprintf(out, " in %.1f s (%.3f ms a frame)", seconds_,
                   1000 * seconds_ / static_cast<double>(frames));
    }
    std::fprintf(
        out, "\n  particles fired %lld, craters %lld, focus losses %lld, display losses %lld",
        static_cast<long long>(checks_.ParticlesFired()), static_cast<long long>(checks_.Craters()),
        static_cast<long long>(play_.FocusLosses()), static_cast<long long>(play_.DisplayLosses()));
    if (rebuilds_ >= 0) std::fprintf(out, " (%lld waited out)", static_cast<long long>(rebuilds_));
    std::fprintf(out, "\n");
    // Still -1 if the run failed before the warm-up ended; there are then no memory figures to
    // print.
    if (warmRss_.CurrentKb < 0) return;
    std::fprintf(
        out,
        "  live heap: %zu bytes after the warm-up (%lld frames), %zu at the end, at most %zu; "
        "margin %zu\n",
        warmHeap_, static_cast<long long>(options_.WarmUp), endHeap_, mostHeap_, kHeapMarginBytes);
    std::fprintf(
        out, "  RSS: %lld kB after the warm-up (peak %lld kB), %lld kB at the end (peak %lld kB)\n",
        static_cast<long long>(warmRss_.CurrentKb), static_cast<long long>(warmRss_.PeakKb),
        static_cast<long long>(endRss_.CurrentKb), static_cast<long long>(endRss_.PeakKb));
  }

  // Members are built in this order and destroyed in reverse. checks_ keeps a reference to the
  // state it gets from program_, so program_ has to stay ahead of it.
  Options options_;
  Program program_;
  RandomPlay play_;
  FrameChecks checks_;
  int64_t frame_ = 0;
  double seconds_ = 0;
  size_t warmHeap_ = 0, mostHeap_ = 0, endHeap_ = 0;
  ResidentSet warmRss_, endRss_;
  // Negative until CheckLog has got as far as counting, which keeps the count out of earlier
  // failure reports.
  int64_t rebuilds_ = -1;
};

}  // namespace
}  // namespace skarrow::testing

// Exits with 0 for a passed run, 1 for a failed one and 2 for arguments that cannot be used.
int main(int argc, char** argv) {
  const auto options = skarrow::testing::ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: soak_run --frames N --seed S [--warm-up W]  (W < N)\n");
    return 2;
  }
  try {
    // The constructor loads the terrain and starts the program, so failures there land in the
    // handlers below; a missing terrain file arrives as a std::exception.
    return skarrow::testing::Soak(*options).Run();
  } catch (const platform::RuntimeError& error) {
    std::fprintf(stderr, "soak_run: FAILED at start-up: run-time error %d: %s\n",
                 static_cast<int>(error.Number()), error.Description().c_str());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "soak_run: FAILED: %s\n", error.what());
  }
  return 1;
}
