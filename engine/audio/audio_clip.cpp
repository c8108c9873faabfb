/*
 * Builds clips from a bare length or from samples, filling each through a mutable pointer before
 * handing it out as const.
 */
#include "engine/audio/audio_clip.h"

namespace engine {

AudioClipPtr AudioClip::make(std::string name, float lengthSeconds, int sampleRate) {
  std::shared_ptr<AudioClip> clip(new AudioClip);
  clip->name_ = std::move(name);
  clip->length_ = lengthSeconds > 0 ? lengthSeconds : 0;
  clip->sampleRate_ = sampleRate > 0 ? sampleRate : 44100;
  return clip;
}

AudioClipPtr AudioClip::fromSamples(std::string name, std::vector<float> samples, int sampleRate) {
  std::shared_ptr<AudioClip> clip(new AudioClip);
  clip->name_ = std::move(name);
  clip->sampleRate_ = sampleRate > 0 ? sampleRate : 44100;
  // Uses the corrected rate and must precede the move that empties `samples`: 22050 samples at
  // 44100 last 0.5 seconds.
  clip->length_ = static_cast<float>(samples.size()) / static_cast<float>(clip->sampleRate_);
  clip->samples_ = std::move(samples);
  return clip;
}

}  // namespace engine
