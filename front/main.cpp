// The program Skarrow: reads its command line, opens the real window and devices, runs the game
// and ends with the status the run returned.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main_window.h"
#include "options.h"
#include "saved_files.h"
#include "settings_file.h"
#include "platform/process.h"
#include "platform/sdl/sdl_backend.h"
#include "replay/session.h"

namespace {

// Writes the answer to --help or --version on standard output: status 0, or 1 with a line on
// standard error when it cannot be written (a full disk, a pipe without a reader).
int Answer(const char* option, const std::string& text) {
  errno = 0;
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return EXIT_SUCCESS;
  const int reason = errno;
  std::fprintf(stderr, "Skarrow: the answer to %s cannot be written: %s\n", option,
               reason != 0 ? std::strerror(reason) : "the write failed");
  return EXIT_FAILURE;
}

// The name the program was started by, as the player typed it: the launcher's own, or Skarrow.
std::string ProgramName(int argc, char** argv) {
  if (argc < 1 || argv[0] == nullptr || argv[0][0] == '\0') return "Skarrow";
  return std::filesystem::path(argv[0]).filename().string();
}

// The log's place as the run would use it, for the help.
std::string LogPlace(const skarrow::Options& settings) {
  if (settings.LogFile == "-") return "standard error";
  if (!settings.LogFile.empty()) return settings.LogFile;
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string("Error.log beside the program")
               : (program.parent_path() / "Error.log").string();
}

}  // namespace

int main(int argc, char** argv) {
  platform::PrepareProcess();
  // The answers to the command line come before any back end exists, so they go straight to
  // the standard streams.
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  skarrow::CommandLine command = skarrow::ParseCommandLine(arguments);
  const std::string program = ProgramName(argc, argv);
  // The settings file first, then the command line over it. Only a run makes a missing one.
  const std::string config = command.Settings.ConfigFile;
  if (!config.empty() && (command.What == skarrow::CommandLine::Action::Run ||
                          command.What == skarrow::CommandLine::Action::Help)) {
    const skarrow::SettingsRead read = skarrow::ReadSettingsFile(
        config, command.What == skarrow::CommandLine::Action::Run, {}, std::getenv("HOME"));
    if (!read.Error.empty()) {
      std::fprintf(stderr, "%s: %s\n", program.c_str(), read.Error.c_str());
      return skarrow::kExitUnlogged;
    }
    for (const std::string& warning : read.Warnings) {
      std::fprintf(stderr, "%s: %s\n", program.c_str(), warning.c_str());
    }
    command = skarrow::ParseCommandLine(arguments, read.Settings);
  }
  skarrow::Options& settings = command.Settings;
  if (settings.SaveFolder.empty()) {
    settings.SaveFolder =
        skarrow::DefaultSaveFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  }
  switch (command.What) {
    case skarrow::CommandLine::Action::Help:
      return Answer("--help", skarrow::Help(program, settings.Keys, settings.Pad,
                                            {LogPlace(settings), settings.SaveFolder}));
    case skarrow::CommandLine::Action::Version:
      return Answer("--version", "Skarrow " SKARROW_VERSION "\n");
    case skarrow::CommandLine::Action::Failed:
      std::fprintf(stderr, "%s: %s\n%s", program.c_str(), command.Message.c_str(),
                   skarrow::Usage(program).c_str());
      return skarrow::kExitUnlogged;
    case skarrow::CommandLine::Action::Run:
      break;
  }

  std::optional<skarrow::replay::Run> run;
  try {
    run = skarrow::replay::PrepareRun(settings, SKARROW_VERSION, [&settings] {
      return platform::CreateSdlBackend(
          platform::WindowMode{settings.Windowed, settings.WindowWidth, settings.WindowHeight});
    });
  } catch (const platform::RuntimeError& error) {
    // Without a back end there is no platform to say it through.
    std::fprintf(stderr, "Skarrow: %s\n", error.Description().c_str());
    return skarrow::kExitUnlogged;
  }
  if (!run) return skarrow::kExitUnlogged;
  platform::Platform platform(std::move(run->Backend));
  skarrow::MainWindow window(platform, run->Settings);
  window.ObserveFrames(run->Observer);
  const int32_t status = window.Run();
  // What the player changed while playing goes back into the settings; a replay changes nothing.
  const skarrow::State& played = window.Shared();
  if (!config.empty() && run->Settings.ReplayFile.empty() && played.AtStart && played.AtEnd) {
    const std::string failure = skarrow::WriteBackSettings(config, *played.AtStart, *played.AtEnd);
    if (!failure.empty()) {
      std::fprintf(stderr, "%s: what changed while playing is not written back: %s\n",
                   program.c_str(), failure.c_str());
    }
  }
  // A recording closes its file; a verification gives its answer and the status that goes with it.
  return run->Observer ? run->Observer->Ended(status) : status;
}
