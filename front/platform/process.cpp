// The process's own set-up: standard descriptors and signals.
#include "platform/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace platform {

void PrepareProcess() {
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is this one, since every lower one is open by now. Without a
    // /dev/null (a bare container), a descriptor of the root folder for its path alone holds
    // the number: every read and write on it fails at once.
    int opened = ::open("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened < 0) opened = ::open("/", O_PATH);
    if (opened != descriptor && opened >= 0) ::close(opened);
  }
  std::signal(SIGXFSZ, SIG_IGN);
  std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace platform
