#pragma once
// Advances every audio source, collects what sounds each frame for the audio
// device, and writes down what was started (for tests).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/ref.h"

namespace engine {

struct AudioPlayEvent {
  std::string object;  // name of the source's object
  std::string clip;
  bool oneShot = false;
  float volume = 1;  // the source's volume times a one-shot's scale
  float pitch = 1;
  int64_t frame = 0;
};

class AudioSystem : public EngineSystem {
 public:
  explicit AudioSystem(Engine& engine)
      : engine_(engine), device_(std::make_unique<SilentAudioDevice>()) {}

  // Playback moves on at the start of each frame by the frame's real time;
  // the list for the device is made once everything has moved (draw).
  void beforeFrame() override;
  void draw() override;
  void componentDestroyed(Component& component) override;

  void setDevice(std::unique_ptr<AudioDevice> device);
  AudioDevice& device() { return *device_; }

  // What sounded at the last frame's end, as handed to the device.
  const std::vector<PlayingSound>& playing() const { return playing_; }
  const ListenerPose& listener() const { return listener_; }
  const std::vector<AudioPlayEvent>& playEvents() const { return events_; }
  void clearPlayEvents() { events_.clear(); }

 private:
  friend class AudioSource;
  void track(AudioSource& source);
  void recordPlay(const AudioSource& source, const AudioClip& clip, bool oneShot, float volume);

  Engine& engine_;
  std::unique_ptr<AudioDevice> device_;
  std::vector<Ref<AudioSource>> sources_;  // those with something playing or paused
  std::vector<PlayingSound> playing_;
  ListenerPose listener_;
  std::vector<AudioPlayEvent> events_;
};

// The engine's audio system, made on first use. Make it before the first
// frame (an AudioSource does so when created): systems cannot be added while
// the engine walks its systems.
AudioSystem& audio(Engine& engine = Engine::current());

}  // namespace engine
