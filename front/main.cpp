// The program Skarrow: reads its command line, opens the real window and devices and hands over
// to the main window's load event, which never returns.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "main_window.h"
#include "options.h"
#include "platform/process.h"
#include "platform/headless/headless.h"
#include "platform/sdl/sdl_backend.h"
#include "replay/session.h"

int main(int argc, char** argv) {
  platform::PrepareProcess();
  // The answers to the command line come before any back end exists, so they go straight to
  // the standard streams.
  const skarrow::CommandLine command =
      skarrow::ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (command.What) {
    case skarrow::CommandLine::Action::Help:
      std::fputs(skarrow::Usage().c_str(), stdout);
      return 0;
    case skarrow::CommandLine::Action::Version:
      std::puts("Skarrow " SKARROW_VERSION);
      return 0;
    case skarrow::CommandLine::Action::Failed:
      std::fprintf(stderr, "Skarrow: %s\n%s", command.Message.c_str(), skarrow::Usage().c_str());
      return skarrow::kExitUnlogged;
    case skarrow::CommandLine::Action::Run:
      break;
  }

  const skarrow::Options& settings = command.Settings;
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
  try {
    window.Form_Load();
  } catch (const platform::headless::ProcessEnded& end) {
    return end.Status;  // a verification runs on the headless back end
  }
}
