// The program Skarrow: opens the real window and devices and hands over to the main window's
// load event, which never returns.
#include <cstdio>
#include <memory>

#include "main_window.h"
#include "platform/process.h"
#include "platform/sdl/sdl_backend.h"

int main() {
  platform::PrepareProcess();
  std::unique_ptr<platform::Backend> backend;
  try {
    backend = platform::CreateSdlBackend();
  } catch (const platform::RuntimeError& error) {
    // Without a back end there is no platform to say it through.
    std::fprintf(stderr, "Skarrow: %s\n", error.Description().c_str());
    return skarrow::kExitUnlogged;
  }
  platform::Platform machine(std::move(backend));
  skarrow::MainWindow window(machine);
  window.Form_Load();
}
