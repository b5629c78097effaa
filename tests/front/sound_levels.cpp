// sound_levels FILE: reads what SDL's disk audio driver wrote (float stereo at 48 kHz, the
// game's format) and prints one line for every 50 ms of it: its start in seconds, its RMS and its
// peak, for the real-window sound test to read with awk.
#include <cmath>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sound_levels FILE\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[1], "rb");
  if (!file) {
    std::perror(argv[1]);
    return 1;
  }
  constexpr int kRate = 48000;
  constexpr int kWindow = kRate / 20;
  std::vector<float> samples(2 * kWindow);
  for (long window = 0;; ++window) {
    const size_t read = std::fread(samples.data(), sizeof(float), samples.size(), file);
    if (read == 0) break;
    double sum = 0;
    float peak = 0;
    for (size_t i = 0; i < read; ++i) {
      sum += double(samples[i]) * samples[i];
      peak = std::fmax(peak, std::fabs(samples[i]));
    }
    std::printf("%.2f %.5f %.5f\n", window * 0.05, std::sqrt(sum / double(read)), peak);
  }
  std::fclose(file);
  return 0;
}
