#pragma once
// Where the sound of each frame goes: the desktop front end implements an
// AudioDevice on its sound library; headless runs use the silent one.

#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/math/vector.h"

namespace engine {

// One voice that is sounding this frame: a source's clip or one of its
// one-shots. `voice` stays the same for as long as that playback lasts.
struct PlayingSound {
  uint64_t voice = 0;
  AudioClipPtr clip;
  float volume = 1;  // the source's volume times a one-shot's scale
  float pitch = 1;
  bool muted = false;
  bool loop = false;
  bool oneShot = false;
  float spatialBlend = 0;  // 0 plain stereo, 1 placed in the world
  float time = 0;          // playback position in seconds
  Vector3 position{};      // world position of the source
};

struct ListenerPose {
  Vector3 position{};
  Vector3 forward = Vector3::forward();
  Vector3 up = Vector3::up();
};

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Called once per frame with everything that sounds; voices missing from
  // the list have ended.
  virtual void submit(const std::vector<PlayingSound>& sounds, const ListenerPose& listener) = 0;
  // False for a device that never sounds: it is handed nothing, and the list
  // is made only for whoever asks for it.
  virtual bool plays() const { return true; }
};

class SilentAudioDevice : public AudioDevice {
 public:
  void submit(const std::vector<PlayingSound>&, const ListenerPose&) override {}
  bool plays() const override { return false; }
};

}  // namespace engine
