#pragma once
// The scene's sound component: applies the two saved sound switches to every
// audio source each frame, plays the background music and the click sound.
// One per scene (`AudioController::Instance()`); every button calls `Click()`
// before its own work.

#include "engine/audio/audio_source.h"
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
  // are caught on the next frame.
  void applySwitches();
};

}  // namespace Orvik
