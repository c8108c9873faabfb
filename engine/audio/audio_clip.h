#pragma once
// Sound data, shared and never changed once made.

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
 public:
  // A clip known by name and length only; the front end finds its samples.
  static AudioClipPtr make(std::string name, float lengthSeconds, int sampleRate = 44100);
  // A clip made in code from mono samples in [-1, 1].
  static AudioClipPtr fromSamples(std::string name, std::vector<float> samples,
                                  int sampleRate = 44100);

  const std::string& name() const { return name_; }
  float length() const { return length_; }
  int sampleRate() const { return sampleRate_; }
  // Empty when the clip carries no samples of its own.
  const std::vector<float>& samples() const { return samples_; }

 private:
  AudioClip() = default;
  std::string name_;
  float length_ = 0;
  int sampleRate_ = 44100;
  std::vector<float> samples_;
};

}  // namespace engine
