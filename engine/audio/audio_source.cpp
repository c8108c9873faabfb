/*
 * Holds the playback state of one source and keeps the engine's AudioSystem informed of it. The
 * life-cycle moments report the source to the system, and play, resume and playOneShot have it
 * tracked as sounding. Stop and pause change only the state kept here, which advance() then reads
 * to tell whether anything still sounds.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

namespace {
// Voices are numbered across all engines so a device never sees an id twice.
uint64_t nextVoice() {
  static uint64_t last = 0;
  // Incrementing first makes 1 the first id, so 0 remains the value of a voice not yet numbered.
  return ++last;
}
}  // namespace

AudioSource::~AudioSource() {
  // A source that played before its creation step (during a scene build) and
  // went with the build gets no destruction moment.
  if (playback_.listed)
    if (auto* system = engine().system<AudioSystem>()) system->forget(*this);
}

void AudioSource::onCreate() { audio(engine()).sourceCreated(*this); }

void AudioSource::onDestroy() {
  // Looks the system up rather than calling audio(), so that tearing down does not create one.
  if (auto* system = engine().system<AudioSystem>()) system->sourceDestroyed(*this);
}

void AudioSource::onEnable() {
  if (auto* system = engine().system<AudioSystem>()) system->sourceEnabled(*this);
  if (playOnEnable && clip) play();
}

void AudioSource::onDisable() {
  // Stopping also resets the position, so a source enabled again does not continue where it was.
  stop();
  if (auto* system = engine().system<AudioSystem>()) system->sourceDisabled(*this);
}

bool AudioSource::canPlay(const char* what) const {
  if (isActiveAndEnabled() && !isDestroyed()) return true;
  log::warning(std::string("Cannot ") + what + " on an audio source that is not active and enabled",
               &object());
  return false;
}

void AudioSource::play() {
  if (!canPlay("play")) return;
  playback_.paused = false;
  playback_.time = 0;
  // Without a clip this ends what was playing, while running one-shots go on.
  playback_.playing = static_cast<bool>(clip);
  if (!clip) return;
  // Every start takes a new id, so a restart counts as a new voice; resume() keeps the old one.
  playback_.voice = nextVoice();
  AudioSystem& system = audio(engine());
  system.track(*this);
  system.recordPlay(*this, *clip, false, volume_);
}

void AudioSource::stop() {
  playback_.playing = false;
  playback_.paused = false;
  playback_.time = 0;
  playback_.oneShots.clear();
}

void AudioSource::pause() {
  if (!playback_.playing) return;
  playback_.playing = false;
  playback_.paused = true;
}

void AudioSource::resume() {
  // The paused test comes first, so resuming a source that is not paused logs no warning.
  if (!playback_.paused || !canPlay("resume")) return;
  playback_.paused = false;
  playback_.playing = true;
  audio(engine()).track(*this);
}

void AudioSource::setTime(float seconds) {
  float length = clip ? clip->length() : 0;
  // For a 2 second clip, 5 becomes 2 and -1 becomes 0; without a clip the result is 0.
  playback_.time = math::clamp(seconds, 0.0f, length);
}

void AudioSource::playOneShot(AudioClipPtr oneShot, float volumeScale) {
  if (!oneShot) {
    log::warning("playOneShot was given no clip", &object());
    return;
  }
  if (!canPlay("play a one-shot")) return;
  // A negative scale becomes 0: the one-shot is silent but still runs its length.
  float scale = std::max(volumeScale, 0.0f);
  playback_.oneShots.push_back({nextVoice(), oneShot, scale, 0});
  AudioSystem& system = audio(engine());
  system.track(*this);
  system.recordPlay(*this, *oneShot, true, volume_ * scale);
}

AudioSource* AudioSource::playClipAtPoint(AudioClipPtr clip, Vector3 position, float volume) {
  if (!clip) {
    log::warning("playClipAtPoint was given no clip");
    return nullptr;
  }
  SceneObject* object = Engine::current().createObject("One shot audio");
  object->transform().setPosition(position);
  auto* source = object->addComponent<AudioSource>();
  source->clip = std::move(clip);
  source->setSpatialBlend(1);
  source->setVolume(volume);
  source->playback_.destroyObjectWhenDone = true;
  source->play();
  return source;
}

}  // namespace engine
