// Sound effects from sweeps, envelopes and filtered noise. Each has its own noise generator, so
// changing one effect leaves the others as they were.
#include "effects.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/audio.h"
#include "platform/random.h"

namespace skarrow::sound {

namespace {

constexpr double kRate = platform::kAudioRate;
constexpr double kTwoPi = 6.283185307179586;

size_t Frames(double seconds) { return static_cast<size_t>(seconds * kRate); }

// White noise within [-1, 1).
std::vector<float> Noise(size_t frames, uint64_t seed) {
  platform::Pcg32 random(seed);
  std::vector<float> noise(frames);
  for (float& sample : noise) sample = random.NextFloat() * 2.0f - 1.0f;
  return noise;
}

// A one-pole low-pass filter at cutoff hertz.
class LowPass {
 public:
  explicit LowPass(double cutoff) : coefficient_(1.0 - std::exp(-kTwoPi * cutoff / kRate)) {}
  double operator()(double input) { return state_ += coefficient_ * (input - state_); }

 private:
  double coefficient_;
  double state_ = 0;
};

// The input filtered as if it repeated for ever: the filter runs over it twice and keeps the
// second pass, so a loop's end leads into its start with the filter's state in step.
std::vector<float> FilterLooped(const std::vector<float>& input,
                                const std::function<double(double)>& filter) {
  std::vector<float> output(input.size());
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < input.size(); ++i) output[i] = static_cast<float>(filter(input[i]));
  }
  return output;
}

// A rise over attack seconds, then an exponential fall with the time constant decay.
double Envelope(double t, double attack, double decay) {
  const double rise = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  return rise * std::exp(-t / decay);
}

// A one-shot of the given length: each sample from shape(t, noise sample).
std::vector<float> OneShot(double seconds, uint64_t seed,
                           const std::function<double(double, double)>& shape) {
  const std::vector<float> noise = Noise(Frames(seconds), seed);
  std::vector<float> samples(noise.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<float>(std::clamp(shape(i / kRate, noise[i]), -1.0, 1.0));
  }
  return samples;
}

// An oscillator whose frequency may change from sample to sample.
class Oscillator {
 public:
  double Sine(double frequency) { return std::sin(Advance(frequency)); }
  double Triangle(double frequency) {
    const double cycle = Advance(frequency) / kTwoPi;
    return 4.0 * std::abs(cycle - std::floor(cycle + 0.5)) - 1.0;
  }

 private:
  double Advance(double frequency) {
    const double at = phase_;
    phase_ = std::fmod(phase_ + kTwoPi * frequency / kRate, kTwoPi);
    return at;
  }
  double phase_ = 0;
};

// The weapon: a bright zap falling in pitch, over a hiss.
std::vector<float> Burst() {
  Oscillator tone;
  LowPass hiss(3000);
  return OneShot(0.12, 11, [&](double t, double noise) {
    const double pitch = 250 + 1800 * std::exp(-t / 0.03);
    const double zap = tone.Sine(pitch) + 0.3 * tone.Sine(2 * pitch);
    return 0.55 * Envelope(t, 0.002, 0.035) * (0.7 * zap + 0.8 * hiss(noise));
  });
}

// A crater: a low thump and a crackle of earth.
std::vector<float> Crater() {
  Oscillator thump;
  LowPass crackle(1500);
  LowPass smoother(2500);
  return OneShot(0.45, 12, [&](double t, double noise) {
    const double body = thump.Sine(40 + 110 * std::exp(-t / 0.05)) * Envelope(t, 0.001, 0.12);
    const double earth = smoother(crackle(noise)) * 3.0 * Envelope(t, 0.001, 0.09);
    return 0.75 * body + 0.6 * earth;
  });
}

// Many craters at once: a deeper, longer blast with a rumble.
std::vector<float> BigCrater() {
  Oscillator boom;
  LowPass rumble(350);
  LowPass rumbleSmoother(500);
  LowPass crackle(1800);
  return OneShot(1.3, 13, [&](double t, double noise) {
    const double body = boom.Sine(28 + 80 * std::exp(-t / 0.1)) * Envelope(t, 0.002, 0.3);
    const double roll = rumbleSmoother(rumble(noise)) * 9.0 * Envelope(t, 0.01, 0.4);
    const double earth = crackle(noise) * 1.5 * Envelope(t, 0.001, 0.12);
    return 0.7 * body + 0.5 * roll + 0.4 * earth;
  });
}

// A jump: a soft rising chirp.
std::vector<float> Jump() {
  Oscillator chirp;
  return OneShot(0.16, 14, [&](double t, double) {
    return 0.35 * Envelope(t, 0.005, 0.07) * chirp.Triangle(320 + 440 * t / 0.16);
  });
}

// A landing: a dull thud with a scuff.
std::vector<float> Landing() {
  Oscillator thud;
  LowPass scuff(800);
  return OneShot(0.14, 15, [&](double t, double noise) {
    const double body = thud.Sine(45 + 65 * std::exp(-t / 0.03)) * Envelope(t, 0.001, 0.045);
    return 0.7 * body + 1.2 * scuff(noise) * Envelope(t, 0.0005, 0.015);
  });
}

// The volume's tick, at the new volume.
std::vector<float> Tick() {
  Oscillator tone;
  return OneShot(0.05, 16, [&](double t, double) {
    return 0.3 * Envelope(t, 0.001, 0.012) * tone.Sine(880);
  });
}

// The loops are whole numbers of their modulations' cycles long, so that they repeat smoothly.
std::vector<float> Loop(double seconds, uint64_t seed, const std::function<double(double)>& filter,
                        const std::function<double(double, double)>& shape) {
  const std::vector<float> noise = FilterLooped(Noise(Frames(seconds), seed), filter);
  std::vector<float> samples(noise.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i] = static_cast<float>(std::clamp(shape(i / kRate, noise[i]), -1.0, 1.0));
  }
  return samples;
}

// Digging: grinding, crunching noise in grains twelve times a second.
std::vector<float> Dig() {
  LowPass high(2500);
  LowPass low(300);
  return Loop(0.5, 21, [&](double x) { return high(x) - low(x); },
              [](double t, double noise) {
                const double grain = std::pow(std::abs(std::sin(kTwoPi * 6 * t)), 3.0);
                return 0.9 * (0.35 + 0.65 * grain) * noise;
              });
}

// Building: a steady two-tone hum with a tremolo.
std::vector<float> Build() {
  return Loop(0.5, 22, [](double x) { return x; }, [](double t, double) {
    const double hum = std::sin(kTwoPi * 220 * t) + 0.7 * std::sin(kTwoPi * 330 * t) +
                       0.3 * std::sin(kTwoPi * 440 * t);
    return 0.12 * (0.6 + 0.4 * std::sin(kTwoPi * 8 * t)) * hum;
  });
}

// The push: a low rushing wind that swells twice a second.
std::vector<float> Push() {
  LowPass wind(600);
  LowPass smoother(900);
  return Loop(1.0, 23, [&](double x) { return smoother(wind(x)); }, [](double t, double noise) {
    return 1.6 * (0.75 + 0.25 * std::sin(kTwoPi * 2 * t)) * noise;
  });
}

// The fountain: a soft, high splashing hiss.
std::vector<float> Fountain() {
  LowPass body(1500);
  LowPass top(6000);
  return Loop(1.0, 24, [&](double x) { return top(x) - body(x); }, [](double t, double noise) {
    return 0.5 * (0.8 + 0.2 * std::sin(kTwoPi * 3 * t)) * noise;
  });
}

}  // namespace

EffectBank SynthesizeEffects() {
  EffectBank bank;
  bank[Index(Effect::Burst)] = Burst();
  bank[Index(Effect::Crater)] = Crater();
  bank[Index(Effect::BigCrater)] = BigCrater();
  bank[Index(Effect::Jump)] = Jump();
  bank[Index(Effect::Landing)] = Landing();
  bank[Index(Effect::Tick)] = Tick();
  bank[Index(Effect::Dig)] = Dig();
  bank[Index(Effect::Build)] = Build();
  bank[Index(Effect::Push)] = Push();
  bank[Index(Effect::Fountain)] = Fountain();
  return bank;
}

}  // namespace skarrow::sound
