/*
 * Synthesises the sounds as mono float samples and finds the right one for a clip name.
 * soundSamples() resolves the name through soundFor(), then builds that sound on its first request
 * and keeps it, so later requests share the same samples. The generators follow one pattern: size
 * a buffer with count(), turn each index into seconds with at(), sum decaying waves, and finish
 * with normalise() to set the loudness. Noise starts from fixed seeds, so a sound comes out the
 * same on every run.
 */
#include "platform/sound/sounds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>

#include "engine/math/scalar.h"

namespace desktop {

namespace {

using Samples = std::vector<float>;
constexpr float kTwoPi = 2 * engine::math::kPi;

// Repeatable noise.
class Noise {
 public:
  // A linear congruential generator whose unsigned state wraps at 2^32. Dropping the low 8 bits
  // removes the least random ones and leaves 24, which a float holds exactly; dividing by 2^23 and
  // subtracting 1 gives values from -1 up to, but not including, 1.
  explicit Noise(uint32_t seed) : state_(seed) {}
  float next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;
  }

 private:
  uint32_t state_;
};

// Fractions of a sample are cut off: 0.05 seconds gives 2205 samples.
size_t count(float seconds) { return static_cast<size_t>(seconds * kSoundRate); }
float at(size_t i) { return static_cast<float>(i) / kSoundRate; }

// Scales the buffer so its largest magnitude becomes `peak`: with a maximum of 1.6 and a peak of
// 0.8, each sample is halved. Generators can therefore mix at any level. An all-zero buffer is
// left alone, which avoids dividing by zero.
void normalise(Samples& s, float peak) {
  float m = 0;
  for (float v : s) m = std::max(m, std::fabs(v));
  if (m > 0)
    for (float& v : s) v *= peak / m;
}

// The decay is matched to the length: at 0.05 s the envelope is exp(-4.5), about 1%, so the end of
// the buffer makes no audible step.
Samples click() {
  Samples s(count(0.05f));
  Noise noise(7);
  for (size_t i = 0; i < s.size(); ++i) {
    float t = at(i);
    s[i] = (std::sin(kTwoPi * 1900 * t) * 0.8f + noise.next() * 0.2f) * std::exp(-t * 90);
  }
  normalise(s, 0.6f);
  return s;
}

// Loops without a seam: every partial fits a whole number of cycles into it.
Samples engineHum() {
  // One second lets any whole-number frequency end where it began, whatever its phase offset. At
  // 1.5 s the 55 Hz partial would stop after 82.5 cycles and click on each repeat. The 9 Hz throb
  // obeys the same rule, swinging the level between 0.5 and 1.
  Samples s(count(1.0f));
  for (size_t i = 0; i < s.size(); ++i) {
    float t = at(i);
    float throb = 0.75f + 0.25f * std::sin(kTwoPi * 9 * t);
    float v = std::sin(kTwoPi * 55 * t) + 0.6f * std::sin(kTwoPi * 110 * t + 0.3f) +
              0.35f * std::sin(kTwoPi * 165 * t + 1.1f) + 0.2f * std::sin(kTwoPi * 220 * t) +
              0.1f * std::sin(kTwoPi * 385 * t);
    s[i] = v * throb;
  }
  normalise(s, 0.45f);
  return s;
}

Samples shot() {
  Samples s(count(0.4f));
  Noise noise(11);
  float low = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = at(i);
    // A one-pole low-pass: `low` moves a quarter of the way to each new noise value, which dulls
    // the hiss.
    low += (noise.next() - low) * 0.25f;
    // The pitch falls as it sounds. The frequency is the slope of the phase, 160 - 520t, so it
    // starts at 160 Hz and reaches zero near 0.31 s, when the envelope is already down to about
    // 1%.
    float thump = std::sin(kTwoPi * (160 - 260 * t) * t) * std::exp(-t * 14);
    s[i] = low * std::exp(-t * 22) * 1.4f + thump * 0.8f;
  }
  normalise(s, 0.8f);
  return s;
}

Samples hit() {
  Samples s(count(0.2f));
  Noise noise(5);
  for (size_t i = 0; i < s.size(); ++i) {
    float t = at(i);
    s[i] = (noise.next() * 0.7f + std::sin(kTwoPi * 420 * t) * 0.5f) * std::exp(-t * 30);
  }
  normalise(s, 0.6f);
  return s;
}

Samples explosion() {
  Samples s(count(1.8f));
  Noise noise(3);
  float brown = 0, smooth = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    float t = at(i);
    // A random walk gives deep noise; the clamp stops it from drifting away. `smooth` then filters
    // it further.
    brown = std::clamp(brown + noise.next() * 0.08f, -1.0f, 1.0f);
    smooth += (brown - smooth) * 0.08f;
    // Ramps up over the first 5 ms so the blast does not start with a step.
    float attack = std::min(1.0f, t * 200);
    float rumble = std::sin(kTwoPi * (48 - 12 * t) * t) * std::exp(-t * 2.5f);
    s[i] = attack * (smooth * 2.5f * std::exp(-t * 2.2f) + rumble * 0.6f +
                     noise.next() * 0.3f * std::exp(-t * 12));
  }
  normalise(s, 0.9f);
  return s;
}

Samples chime() {
  Samples s(count(0.9f));
  const float notes[] = {659.25f, 987.77f, 1318.5f};
  for (size_t i = 0; i < s.size(); ++i) {
    float t = at(i), v = 0;
    for (int n = 0; n < 3; ++n) {
      float start = 0.08f * static_cast<float>(n);
      if (t < start) continue;
      // Time since this note's own start, so its sine begins at zero and joins the others without
      // a jump.
      float u = t - start;
      v += std::sin(kTwoPi * notes[n] * u) * std::exp(-u * 5);
    }
    s[i] = v;
  }
  normalise(s, 0.5f);
  return s;
}

// Notes one after another, each ringing out, with a soft octave below.
Samples phrase(const float* notes, int n, float step, float ring) {
  // Long enough for the last note to start and then ring: four notes 0.14 s apart with a ring of
  // 1.2 s take 1.62 s. The last note also decays more slowly than the rest.
  Samples s(count(step * static_cast<float>(n - 1) + ring));
  for (size_t i = 0; i < s.size(); ++i) {
    float t = at(i), v = 0;
    for (int k = 0; k < n; ++k) {
      float u = t - step * static_cast<float>(k);
      if (u < 0) continue;
      float decay = std::exp(-u * (k == n - 1 ? 2.5f : 6.0f));
      v +=
          (std::sin(kTwoPi * notes[k] * u) + 0.4f * std::sin(kTwoPi * notes[k] * 0.5f * u)) * decay;
    }
    s[i] = v;
  }
  normalise(s, 0.55f);
  return s;
}

// A rising major fanfare.
Samples victory() {
  const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
  return phrase(notes, 4, 0.14f, 1.2f);
}

// A falling minor line.
Samples defeat() {
  const float notes[] = {392.0f, 349.23f, 311.13f, 261.63f};
  return phrase(notes, 4, 0.22f, 1.2f);
}

// Equal temperament: -12 gives 220 Hz and 3 gives about 523.25 Hz.
float noteFrequency(int semitonesFromA4) {
  return 440.0f * std::pow(2.0f, static_cast<float>(semitonesFromA4) / 12.0f);
}

// Eight seconds at 120 beats a minute: A minor, F, C, G, with bass, an
// arpeggio and a short tune; every note dies out before the loop ends.
Samples music() {
  const float beat = 0.5f;
  Samples s(count(16 * beat));
  // Mixes one note into the buffer, on top of what is there. It rises over 12.5 ms, decays, and
  // after `length` fades linearly to zero in 0.3 s; whatever would pass the end of the buffer is
  // dropped.
  auto add = [&](float start, float length, float frequency, float gain, bool soft) {
    size_t a = count(start), n = count(length + 0.3f);
    for (size_t k = 0; k < n && a + k < s.size(); ++k) {
      float u = at(k);
      float env = std::min(1.0f, u * 80) * std::exp(-u * (soft ? 2.5f : 6.0f));
      if (u > length) env *= std::max(0.0f, 1 - (u - length) / 0.3f);
      float phase = frequency * u;
      // A triangle wave from the distance to the nearest whole cycle: phase 0 gives -1, 0.25 gives
      // 0 and 0.5 gives 1.
      float tri = 4 * std::fabs(phase - std::floor(phase + 0.5f)) - 1;
      float sine = std::sin(kTwoPi * phase);
      s[a + k] += gain * env * (soft ? sine : 0.6f * tri + 0.4f * sine);
    }
  };
  // Chord roots in semitones from A4 and their triads.
  const int roots[4] = {-24, -28, -21, -26};  // A2, F2, C3, G2
  // Three semitones make the first chord minor, four make the others major.
  const int thirds[4] = {3, 4, 4, 4};
  for (int bar = 0; bar < 4; ++bar) {
    float barStart = static_cast<float>(bar) * 4 * beat;
    int root = roots[bar];
    add(barStart, 1.6f * beat, noteFrequency(root), 0.5f, true);
    add(barStart + 2 * beat, 1.6f * beat, noteFrequency(root), 0.4f, true);
    // Root, third, fifth and octave, one octave above the bass: the first bar gives -12, -9, -5
    // and 0, which is A3, C4, E4, A4.
    const int chord[4] = {root + 12, root + 12 + thirds[bar], root + 19, root + 24};
    for (int step = 0; step < 8; ++step)
      add(barStart + static_cast<float>(step) * 0.5f * beat, 0.4f * beat,
          noteFrequency(chord[step % 4]), 0.18f, false);
  }
  const int tune[] = {0, 3, 7, 5, 3, 0, -4, -2, 0, -5, -2, 0, 2, 3, 2, -2};
  for (int i = 0; i < 16; ++i)
    add(static_cast<float>(i) * beat, 0.8f * beat, noteFrequency(tune[i] + 3), 0.22f, false);
  normalise(s, 0.5f);
  // The last quarter second fades, so the jump back to the start is smooth.
  size_t fade = count(0.25f);
  for (size_t k = 0; k < fade; ++k) s[s.size() - 1 - k] *= static_cast<float>(k) / fade;
  return s;
}

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// which a plain char can hold.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// A name added here also needs a branch in soundSamples(), whose last case turns any other name
// into the chime.
const std::vector<std::string>& soundNames() {
  static const std::vector<std::string> names = {"click", "music", "engine",  "shot",  "explosion",
                                                 "hit",   "chime", "victory", "defeat"};
  return names;
}

std::string soundFor(std::string_view clipName) {
  const std::string name = lower(clipName);
  // Exact names go first. "chime" depends on this, as it contains none of the family words below.
  for (const std::string& known : soundNames())
    if (name == known) return known;
  struct Family {
    const char* word;
    const char* sound;
  };
  // Earlier words win: "ExplosionShot" is an explosion.
  static const Family families[] = {
      {"explo", "explosion"}, {"blast", "explosion"},   {"boom", "explosion"},
      {"victory", "victory"}, {"defeat", "defeat"},     {"lose", "defeat"},
      {"death", "explosion"}, {"destroy", "explosion"}, {"click", "click"},
      {"button", "click"},    {"tap", "click"},         {"music", "music"},
      {"theme", "music"},     {"soundtrack", "music"},  {"engine", "engine"},
      {"motor", "engine"},    {"boat", "engine"},       {"hum", "engine"},
      {"shot", "shot"},       {"shoot", "shot"},        {"fire", "shot"},
      {"gun", "shot"},        {"cannon", "shot"},       {"missile", "shot"},
      {"launch", "shot"},     {"laser", "shot"},        {"hit", "hit"},
      {"impact", "hit"},      {"damage", "hit"},        {"coin", "chime"},
      {"cash", "chime"},      {"reward", "chime"},      {"win", "chime"},
      {"complete", "chime"},  {"unlock", "chime"},
  };
  for (const Family& f : families)
    if (name.find(f.word) != std::string::npos) return f.sound;
  return {};
}

// The returned pointer stays valid as more sounds are made, because std::map does not move its
// elements and nothing is erased. The lock is held during synthesis too, so two threads asking for
// the same new sound do not both build it.
const std::vector<float>* soundSamples(std::string_view clipName) {
  static std::mutex mutex;
  static std::map<std::string, Samples> made;
  const std::string sound = soundFor(clipName);
  if (sound.empty()) return nullptr;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = made.find(sound);
  if (it != made.end()) return &it->second;
  Samples s = sound == "click"       ? click()
              : sound == "music"     ? music()
              : sound == "engine"    ? engineHum()
              : sound == "shot"      ? shot()
              : sound == "explosion" ? explosion()
              : sound == "hit"       ? hit()
              : sound == "victory"   ? victory()
              : sound == "defeat"    ? defeat()
                                     : chime();
  return &made.emplace(sound, std::move(s)).first->second;
}

}  // namespace desktop
