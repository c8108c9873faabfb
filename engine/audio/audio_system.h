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

class AudioListener;

class AudioSystem : public EngineSystem {
 public:
  explicit AudioSystem(Engine& engine);

  // Playback moves on at the start of each frame by the frame's real time;
  // the list for the device is made once everything has moved (draw).
  void beforeFrame() override;
  void draw() override;

  void setDevice(std::unique_ptr<AudioDevice> device);
  AudioDevice& device() { return *device_; }

  // What sounded at the last frame's end, as handed to the device. With a
  // device that does not play (the silent one) nothing is handed over, and
  // the list is made when first asked for after the frame, from the sources
  // as they stand then.
  const std::vector<PlayingSound>& playing() const {
    if (listStale_) collect();
    return playing_;
  }
  const ListenerPose& listener() const {
    if (listStale_) collect();
    return listener_;
  }
  // The latest plays, oldest first; at most kPlayEventLimit are kept.
  const std::vector<AudioPlayEvent>& playEvents() const { return events_; }
  void clearPlayEvents() { events_.clear(); }
  static constexpr size_t kPlayEventLimit = 512;

  // Every audio source created and not yet destroyed, active or not, in no
  // particular order: kept as sources come and go, so that nobody needs to
  // search the scene for them.
  const std::vector<AudioSource*>& allSources() const { return all_; }
  // Those of them enabled on active objects, in no particular order: a
  // scene's pooled shots each carry a source, most of them put away.
  const std::vector<AudioSource*>& enabledSources() const { return enabled_; }
  // Grows whenever a source joins that list: who set something on every
  // enabled source knows from it whether a new one has come since.
  uint64_t enabledRevision() const { return enabledRevision_; }

 private:
  friend class AudioSource;
  friend class AudioListener;
  void track(AudioSource& source);
  void recordPlay(const AudioSource& source, const AudioClip& clip, bool oneShot, float volume);
  void sourceCreated(AudioSource& source);
  void sourceDestroyed(AudioSource& source);
  void sourceEnabled(AudioSource& source);
  void sourceDisabled(AudioSource& source);
  void listenerEnabled(AudioListener& listener);
  void listenerDisabled(AudioListener& listener);
  // Makes `playing_` and `listener_` from the sources and listeners.
  void collect() const;

  Engine& engine_;
  std::unique_ptr<AudioDevice> device_;
  // Those with something playing or paused, in the order they began. Plain
  // pointers, read every frame: a source leaves when destroyed, or freed
  // (its playback's `listed` tells whether it is here).
  std::vector<AudioSource*> sources_;
  void forget(AudioSource& source);
  mutable std::vector<PlayingSound> playing_;
  mutable ListenerPose listener_;
  mutable bool listStale_ = false;  // a frame ended whose list nobody has made yet
  std::vector<AudioPlayEvent> events_;
  std::vector<AudioPlayEvent> spareEvents_;  // trimmed ones, their text buffers kept
  std::vector<AudioSource*> all_;
  std::vector<AudioSource*> enabled_;
  uint64_t enabledRevision_ = 0;
  std::vector<AudioListener*> listeners_;  // enabled on active objects
};

// The engine's audio system, made on first use. Make it before the first
// frame (an AudioSource does so when created): systems cannot be added while
// the engine walks its systems.
AudioSystem& audio(Engine& engine = Engine::current());

}  // namespace engine
