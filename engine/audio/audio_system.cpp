#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_listener.h"
#include "engine/core/scene_object.h"

namespace engine {

void AudioSystem::beforeFrame() {
  const float dt = engine_.time().unscaledDeltaTime();
  for (size_t i = 0; i < sources_.size();) {
    AudioSource* source = sources_[i].get();
    if (source && (source->advance(dt) || source->isPaused())) {
      ++i;
      continue;
    }
    if (source && source->playback_.destroyObjectWhenDone) engine_.destroy(&source->object());
    sources_.erase(sources_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void AudioSystem::draw() {
  playing_.clear();
  for (const Ref<AudioSource>& ref : sources_) {
    const AudioSource* s = ref.get();
    if (!s) continue;
    PlayingSound base;
    base.pitch = s->pitch;
    base.muted = s->mute;
    base.spatialBlend = s->spatialBlend();
    base.position = s->transform().position();
    if (s->isPlaying()) {
      PlayingSound main = base;
      main.voice = s->playback_.voice;
      main.clip = s->clip;
      main.volume = s->volume();
      main.loop = s->loop;
      main.time = s->time();
      playing_.push_back(std::move(main));
    }
    for (const AudioSource::Voice& v : s->playback_.oneShots) {
      PlayingSound shot = base;
      shot.voice = v.id;
      shot.clip = v.clip;
      shot.volume = s->volume() * v.volumeScale;
      shot.oneShot = true;
      shot.time = v.time;
      playing_.push_back(std::move(shot));
    }
  }
  listener_ = ListenerPose{};
  for (const AudioListener* l : engine_.findObjectsOfType<AudioListener>())
    if (l->enabled()) {
      listener_ = l->pose();
      break;
    }
  device_->submit(playing_, listener_);
}

void AudioSystem::componentDestroyed(Component& component) {
  if (!dynamic_cast<AudioSource*>(&component)) return;
  std::erase_if(sources_, [&](const Ref<AudioSource>& r) {
    const AudioSource* s = r.get();
    return !s || s == &component;
  });
}

void AudioSystem::setDevice(std::unique_ptr<AudioDevice> device) {
  device_ = device ? std::move(device) : std::make_unique<SilentAudioDevice>();
}

void AudioSystem::track(AudioSource& source) {
  for (const Ref<AudioSource>& r : sources_)
    if (r.get() == &source) return;
  sources_.emplace_back(&source);
}

void AudioSystem::recordPlay(const AudioSource& source, const AudioClip& clip, bool oneShot,
                             float volume) {
  events_.push_back(
      {source.name(), clip.name(), oneShot, volume, source.pitch, engine_.time().frameCount()});
}

AudioSystem& audio(Engine& engine) {
  if (auto* existing = engine.system<AudioSystem>()) return *existing;
  auto made = std::make_unique<AudioSystem>(engine);
  AudioSystem& ref = *made;
  engine.addSystem(std::move(made));
  return ref;
}

}  // namespace engine
