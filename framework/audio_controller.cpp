#include "framework/audio_controller.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/store/key_value_store.h"
#include "framework/saved_keys.h"

namespace Orvik {

void AudioController::SetVolumeMute(bool isMute) {
  Audios.clear();
  for (engine::AudioSource* source : engine().findObjectsOfType<engine::AudioSource>())
    Audios.emplace_back(source);
  engine::AudioSource* music = BackGroundMusic.get();
  for (const auto& source : Audios)
    if (source.get() != music) source->mute = isMute;
}

void AudioController::PlayBackGround(engine::AudioClipPtr clip) {
  engine::AudioSource* music = BackGroundMusic.get();
  if (!music) return;
  music->clip = std::move(clip);
  if (music->isPlaying()) music->stop();
  music->play();
}

void AudioController::Click() {
  if (engine::AudioSource* click = clickAudio.get()) click->play();
}

void AudioController::onFirstFrame() { applySwitches(); }

void AudioController::onFrame() { applySwitches(); }

void AudioController::applySwitches() {
  const engine::KeyValueStore& store = engine().store();
  if (engine::AudioSource* music = BackGroundMusic.get())
    music->mute = !SavedKeys::SwitchIsOn(store, SavedKeys::kIsMusicAuio);
  SetVolumeMute(!SavedKeys::SwitchIsOn(store, SavedKeys::kIsSoundAuio));
}

}  // namespace Orvik
