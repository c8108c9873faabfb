/*
 * Keeps the sources that have something playing or paused in one list and advances them at the
 * start of each frame by real time. After everything has moved, it turns that list and the chosen
 * listener into a snapshot for the device. With a device that does not play, the snapshot is only
 * marked stale and gets built when somebody asks for it. Sources and listeners report their own
 * coming and going, which keeps the plain pointers held here valid.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>

#include "engine/audio/audio_listener.h"
#include "engine/core/scene_object.h"

namespace engine {

AudioSystem::AudioSystem(Engine& engine)
    : engine_(engine), device_(std::make_unique<SilentAudioDevice>()) {
  // Listeners enabled before the system existed; later ones report themselves.
  for (AudioListener* l : engine.findObjectsOfType<AudioListener>())
    if (l->isActiveAndEnabled()) listenerEnabled(*l);
}

void AudioSystem::beforeFrame() {
  const float dt = engine_.time().unscaledDeltaTime();
  // One pass that keeps the order and closes up behind the ended ones. The
  // destruction is only queued: no moment runs during the pass.
  size_t kept = 0;
  for (AudioSource* source : sources_) {
    // The order of the test matters: advance runs for every source, and the pause is asked about
    // only when it returns false. Since `kept` never passes the read position, no unread entry is
    // overwritten: with A, B, C and B ended, C moves to slot 1 and the list shrinks to two.
    if (source->advance(dt) || source->isPaused()) {
      sources_[kept++] = source;
      continue;
    }
    // Must be cleared as the source drops out, or track() would take it for listed and its next
    // play would never be advanced.
    source->playback_.listed = false;
    if (source->playback_.destroyObjectWhenDone) engine_.destroy(&source->object());
  }
  sources_.resize(kept);
}

void AudioSystem::draw() {
  if (!device_->plays()) {
    listStale_ = true;
    return;
  }
  collect();
  device_->submit(playing_, listener_);
}

void AudioSystem::collect() const {
  listStale_ = false;
  playing_.clear();
  for (const AudioSource* s : sources_) {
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
    // One-shots are listed whether or not the main clip plays, each as its own entry. A source at
    // volume 0.5 with a shot scaled by 0.5 gives 0.25.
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
  // The first listener that lookups would meet.
  const AudioListener* heard = nullptr;
  // The list is in order of enabling, not lookup order, so all of it is searched. With no usable
  // listener the default pose is used.
  for (const AudioListener* l : listeners_)
    if (l->enabled() && !l->isDestroyed() && l->object().activeInHierarchy() &&
        (!heard || Engine::lookupOrderLess(*l, *heard)))
      heard = l;
  listener_ = heard ? heard->pose() : ListenerPose{};
}

namespace {

// Both lists drop a source by moving the last one into its place; an index
// copied along with a source is stale, which the check against the list sees.
void listIn(std::vector<AudioSource*>& list, size_t AudioSource::*index, AudioSource& source) {
  const size_t at = source.*index;
  if (at < list.size() && list[at] == &source) return;
  source.*index = list.size();
  list.push_back(&source);
}

// For [A, B, C], removing A puts C in slot 0, sets C's index to 0 and leaves [C, B]. When the
// source is itself the last one, the move writes its own index again, so the unlisted mark has to
// come last.
void unlist(std::vector<AudioSource*>& list, size_t AudioSource::*index, AudioSource& source) {
  const size_t at = source.*index;
  if (at >= list.size() || list[at] != &source) return;
  list[at] = list.back();
  list[at]->*index = at;
  list.pop_back();
  source.*index = ~size_t{0};  // unlisted
}

}  // namespace

void AudioSystem::sourceCreated(AudioSource& source) {
  listIn(all_, &AudioSource::registryIndex_, source);
}

void AudioSystem::sourceEnabled(AudioSource& source) {
  listIn(enabled_, &AudioSource::enabledIndex_, source);
  ++enabledRevision_;
}

void AudioSystem::sourceDisabled(AudioSource& source) {
  unlist(enabled_, &AudioSource::enabledIndex_, source);
}

void AudioSystem::sourceDestroyed(AudioSource& source) {
  forget(source);
  unlist(enabled_, &AudioSource::enabledIndex_, source);
  unlist(all_, &AudioSource::registryIndex_, source);
}

void AudioSystem::listenerEnabled(AudioListener& listener) {
  // The constructor's search and onEnable can both report the same listener; it is kept once.
  if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end())
    listeners_.push_back(&listener);
}

void AudioSystem::listenerDisabled(AudioListener& listener) { std::erase(listeners_, &listener); }

void AudioListener::onEnable() {
  if (auto* system = engine().system<AudioSystem>()) system->listenerEnabled(*this);
}

void AudioListener::onDisable() {
  if (auto* system = engine().system<AudioSystem>()) system->listenerDisabled(*this);
}

void AudioSystem::setDevice(std::unique_ptr<AudioDevice> device) {
  // A null device becomes the silent one, so draw() and device() can dereference without a check.
  device_ = device ? std::move(device) : std::make_unique<SilentAudioDevice>();
}

void AudioSystem::track(AudioSource& source) {
  // A second entry would advance the source twice a frame.
  if (source.playback_.listed) return;
  source.playback_.listed = true;
  sources_.push_back(&source);
}

void AudioSystem::forget(AudioSource& source) {
  if (!source.playback_.listed) return;
  source.playback_.listed = false;
  std::erase(sources_, &source);
}

void AudioSystem::recordPlay(const AudioSource& source, const AudioClip& clip, bool oneShot,
                             float volume) {
  // With 512 events held, the next play moves the oldest 256 to the spares and leaves 257 after
  // adding its own.
  if (events_.size() >= kPlayEventLimit) {
    // Drop the older half; their strings go to the spares, buffers and all,
    // so that a long battle's sounds allocate nothing once warmed up.
    const auto half = static_cast<std::ptrdiff_t>(kPlayEventLimit / 2);
    for (auto it = events_.begin(); it != events_.begin() + half; ++it)
      spareEvents_.push_back(std::move(*it));
    events_.erase(events_.begin(), events_.begin() + half);
  }
  if (spareEvents_.empty()) {
    events_.emplace_back();
  } else {
    events_.push_back(std::move(spareEvents_.back()));
    spareEvents_.pop_back();
  }
  AudioPlayEvent& e = events_.back();
  // A reused spare still holds an old play's values, so every field has to be written here.
  e.object.assign(source.name());
  e.clip.assign(clip.name());
  e.oneShot = oneShot;
  e.volume = volume;
  e.pitch = source.pitch;
  e.frame = engine_.time().frameCount();
}

AudioSystem& audio(Engine& engine) {
  if (auto* existing = engine.system<AudioSystem>()) return *existing;
  auto made = std::make_unique<AudioSystem>(engine);
  AudioSystem& ref = *made;
  engine.addSystem(std::move(made));
  return ref;
}

}  // namespace engine
