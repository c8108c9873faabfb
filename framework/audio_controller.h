#pragma once
// The scene's sound component: applies the two saved sound switches to every
// audio source each frame, plays the background music and the click sound.
// One per scene (`AudioController::Instance()`); every button calls `Click()`
// before its own work.

#include <cstdint>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/ref.h"
#include "framework/singleton.h"

namespace Orvik {

class AudioController : public SingletonScene<AudioController> {
 public:
  engine::Ref<engine::AudioSource> BackGroundMusic;
  engine::Ref<engine::AudioSource> clickAudio;

  // Sets the mute state of every active audio source of the loaded scenes
  // except the music.
  void SetVolumeMute(bool isMute);
  // Makes `clip` the music and plays it from the start.
  void PlayBackGround(engine::AudioClipPtr clip);
  // Plays the click sound from its start.
  void Click();

 protected:
  void onFirstFrame() override;
  void onFrame() override;

 private:
  // Every frame, so a switch changed elsewhere and sources that appear later
  // are caught on the next frame. The switches are read again only when the
  // store has changed since; the sources are walked only when the sound
  // switch, the music source or the enabled sources have changed since the
  // last walk: nothing else here writes a source's mute.
  void applySwitches();

  // Run-time state, not a setting: a copy walks on its first frame.
  struct Applied {
    bool walked = false;
    bool mute = false;
    const engine::AudioSource* music = nullptr;
    uint64_t sources = 0;                   // the audio system's revision of its enabled list
    engine::AudioSystem* system = nullptr;  // lives as long as the engine
    const engine::KeyValueStore* store = nullptr;  // the switches as last read from it
    uint64_t storeRevision = 0;
    bool musicOn = false, soundOn = false;
    Applied() = default;
    Applied(const Applied&) {}
    Applied& operator=(const Applied&) { return *this; }
  };
  Applied applied_;
};

}  // namespace Orvik
