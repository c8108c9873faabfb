#pragma once
// A sound emitter on a scene object: one clip at a time, plus any number of
// overlapping one-shots. The AudioSystem advances playback in real time
// scaled by the pitch and hands what sounds to the audio device each frame.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"

namespace engine {

class AudioSource : public Component {
 public:
  AudioSource() = default;
  AudioSource(const AudioSource&) = default;
  // Leaves the audio system's list of sounding sources if still there.
  ~AudioSource() override;
  AudioClipPtr clip;
  bool mute = false;
  // Playback speed; 0 or less holds the position.
  float pitch = 1;
  bool loop = false;
  // Plays `clip` from the start whenever the source is enabled.
  bool playOnEnable = false;

  float volume() const { return volume_; }
  void setVolume(float volume) { volume_ = math::clamp01(volume); }
  // 0 plain stereo, 1 placed in the world.
  float spatialBlend() const { return spatialBlend_; }
  void setSpatialBlend(float blend) { spatialBlend_ = math::clamp01(blend); }

  // Plays `clip` from the start (nothing without a clip). A source that is not
  // active and enabled does not play.
  void play();
  // Ends the clip and every one-shot.
  void stop();
  // Holds the clip's position; one-shots go on.
  void pause();
  void resume();
  // The clip is playing (not paused, not ended).
  bool isPlaying() const { return playback_.playing; }
  bool isPaused() const { return playback_.paused; }
  float time() const { return playback_.time; }
  void setTime(float seconds);

  // Plays `clip` once over whatever the source plays, at the source's volume
  // times `volumeScale`.
  void playOneShot(AudioClipPtr clip, float volumeScale = 1);
  int oneShotCount() const { return static_cast<int>(playback_.oneShots.size()); }

  // Plays `clip` at a world position from a new object ("One shot audio")
  // that is destroyed when the clip ends. Returns its source, or nullptr
  // without a clip.
  static AudioSource* playClipAtPoint(AudioClipPtr clip, Vector3 position, float volume = 1);

 protected:
  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class AudioSystem;
  struct Voice {
    uint64_t id = 0;
    AudioClipPtr clip;
    float volumeScale = 1;
    float time = 0;
  };
  // Playback is not copied with the source.
  struct Playback {
    bool playing = false;
    bool paused = false;
    float time = 0;
    uint64_t voice = 0;
    std::vector<Voice> oneShots;
    bool destroyObjectWhenDone = false;
    bool listed = false;  // on the audio system's list of sounding sources
    Playback() = default;
    Playback(const Playback&) {}
    Playback& operator=(const Playback&) { return *this; }
  };

  bool canPlay(const char* what) const;
  // Moves playback on by `seconds` of real time; true while anything sounds.
  bool advance(float seconds);
  bool sounding() const { return playback_.playing || !playback_.oneShots.empty(); }

  float volume_ = 1;
  float spatialBlend_ = 0;
  Playback playback_;
  // Place in the audio system's list of every source (a copy's is stale
  // until its own creation step).
  static constexpr size_t kUnlisted = ~size_t{0};
  size_t registryIndex_ = kUnlisted;
  size_t enabledIndex_ = kUnlisted;  // in its list of enabled sources
};

// Here so that the audio system's pass over every sounding source, each
// frame, has it inline.
inline bool AudioSource::advance(float seconds) {
  float step = seconds * std::max(pitch, 0.0f);
  if (playback_.playing) {
    float length = clip ? clip->length() : 0;
    playback_.time += step;
    if (!clip) {
      playback_.playing = false;
      playback_.time = 0;
    } else if (loop) {
      // Within the clip the remainder is the time itself: the call is for the wrap.
      if (!(playback_.time >= 0 && playback_.time < length))
        playback_.time = length > 0 ? std::fmod(playback_.time, length) : 0;
    } else if (playback_.time >= length) {
      playback_.playing = false;
      playback_.time = 0;
    }
  }
  auto& shots = playback_.oneShots;
  if (!shots.empty()) {
    bool ended = false;
    for (Voice& v : shots) {
      v.time += step;
      ended |= v.time >= v.clip->length();
    }
    if (ended)
      shots.erase(std::remove_if(shots.begin(), shots.end(),
                                 [](const Voice& v) { return v.time >= v.clip->length(); }),
                  shots.end());
  }
  return sounding();
}

}  // namespace engine
