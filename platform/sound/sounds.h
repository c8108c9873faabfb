#pragma once
// Sounds made in code: the click, the menu music loop, the ship's engine hum,
// gunfire, explosions, hits and a reward chime, all mono at 44.1 kHz.
// The game's clips carry names only; the sound device finds their samples
// here by name.

#include <string>
#include <string_view>
#include <vector>

namespace desktop {

inline constexpr int kSoundRate = 44100;

// The names made here: "click", "music", "engine", "shot", "explosion",
// "hit", "chime".
const std::vector<std::string>& soundNames();

// The sound for a clip name: an exact name first, then a family by words in
// the name ("ButtonClick" → click, "BoatEngine" → engine, "CannonFire" →
// shot...). Null when nothing fits. Made on first use, then kept.
const std::vector<float>* soundSamples(std::string_view clipName);

// The made name a clip name resolves to; empty when none.
std::string soundFor(std::string_view clipName);

}  // namespace desktop
