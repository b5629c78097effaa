// The game's fixed start-up: the real program on the default terrain, from the start of its
// process to its first frame presented in the real window, beside the floor, a minimal SDL2 +
// SDL2_ttf program that opens the same window and shows one line of text in it. Both run as
// processes of their own, one after the other in every iteration, with the same preloaded
// library ending each at its first frame. Needs an X server with a window manager (the window
// goes full screen through it): run it through tests/xvfb/with-xvfb.sh.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "timing.h"

extern char** environ;

namespace {

// Runs the program with its arguments, the preload added to this process's environment and its
// output discarded, and waits for it; fails unless it ended with status 0.
void Run(std::vector<std::string> command) {
  std::vector<std::string> environment{"LD_PRELOAD=" SKARROW_FIRST_FRAME_PRELOAD};
  for (char** variable = environ; *variable; ++variable) environment.emplace_back(*variable);
  auto pointers = [](std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& text : strings) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
  };
  std::vector<char*> argv = pointers(command);
  std::vector<char*> envp = pointers(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + command[0]);
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(command[0] + " did not reach its first frame");
  }
}

void BM_Startup(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no DISPLAY: run it through tests/xvfb/with-xvfb.sh");
    return;
  }
  const std::string log =
      (std::filesystem::temp_directory_path() / "skarrow-startup-bench.log").string();
  bench::FloorComparison timing;
  try {
    for (auto _ : state) {
      timing.TimeWork(state, [&] { Run({SKARROW_PROGRAM_FOLDER "/Skarrow", "--log", log}); });
      timing.TimeFloor([] { Run({SKARROW_MINIMAL_WINDOW, SKARROW_MINIMAL_FONT}); });
    }
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
    return;
  }
  std::filesystem::remove(log);
  timing.Report(state, "start", static_cast<double>(state.iterations()));
}
BENCHMARK(BM_Startup)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
