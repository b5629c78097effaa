// make_terrain OUTPUT: writes the game's default terrain as a 24-bit bitmap to OUTPUT.
#include <csignal>
#include <cstdio>
#include <exception>

#include "terrain/bitmap.h"
#include "terrain/landscape.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.bmp\n", argv[0]);
    return 2;
  }
  // A write past the file-size limit fails as a write, so the temporary file is removed.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    terrain::WriteBitmap(terrain::GenerateLandscape(), argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_terrain: %s\n", e.what());
    return 1;
  }
  return 0;
}
