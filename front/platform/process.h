// The process's own set-up, before anything else runs.
#pragma once

namespace platform {

// Opens /dev/null onto each of the standard descriptors 0, 1 and 2 that is closed (without one,
// a descriptor on which every read and write fails), so that no file opened later (the
// display's connection, say) takes its number and receives what is written to standard error.
// Ignores SIGXFSZ and SIGPIPE, so that a write past the file-size limit, or into a pipe or a
// display connection whose other end has closed, fails as a write, with an error the program
// reports, instead of killing the process.
void PrepareProcess();

}  // namespace platform
