#include "framework/audio_controller.h"

#include <utility>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/store/key_value_store.h"
#include "framework/saved_keys.h"

namespace Orvik {

void AudioController::SetVolumeMute(bool isMute) {
  // Through the audio system's list of enabled sources: a scan of the scene
  // every frame cost more than the rest of the frame once the scene was
  // large. A source switched off keeps its setting until it is on again,
  // and this runs every frame.
  applied_.walked = false;  // asked for by hand: the next frame walks again
  engine::AudioSource* music = BackGroundMusic.get();
  for (engine::AudioSource* source : engine::audio(engine()).enabledSources())
    if (source != music && !source->isDestroyed() && source->mute != isMute) source->mute = isMute;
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
  if (applied_.store != &store || applied_.storeRevision != store.revision()) {
    applied_.store = &store;
    applied_.storeRevision = store.revision();
    applied_.musicOn = SavedKeys::SwitchIsOn(store, SavedKeys::kIsMusicAuio);
    applied_.soundOn = SavedKeys::SwitchIsOn(store, SavedKeys::kIsSoundAuio);
  }
  engine::AudioSource* music = BackGroundMusic.get();
  // Written only when it differs: a store to an unchanged source still
  // dirties its cache line.
  if (music && music->mute != !applied_.musicOn) music->mute = !applied_.musicOn;
  const bool mute = !applied_.soundOn;
  if (!applied_.system) applied_.system = &engine::audio(engine());
  const uint64_t sources = applied_.system->enabledRevision();
  if (applied_.walked && applied_.mute == mute && applied_.music == music &&
      applied_.sources == sources)
    return;
  SetVolumeMute(mute);
  applied_.walked = true;
  applied_.mute = mute;
  applied_.music = music;
  applied_.sources = sources;
}

}  // namespace Orvik
