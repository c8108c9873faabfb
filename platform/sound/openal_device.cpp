/*
 * Plays the engine's current sounds through OpenAL, with one source per voice id. openAudioDevice
 * opens a device and context, and returns the engine's silent device if either fails. After that,
 * each submit() moves the listener and matches the sources to the list it is given: new voices
 * start, known ones are updated and those no longer listed are deleted. Impl owns the device,
 * context, sources and buffers; buffers are cached for its lifetime and can be shared by several
 * sources.
 */
#include "platform/sound/openal_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "engine/core/log.h"
#include "platform/sound/sounds.h"

namespace desktop {

namespace {

// The engine is left-handed (+Z ahead), OpenAL right-handed.
void toAl(engine::Vector3 v, ALfloat out[3]) {
  // Negating Z changes the handedness. It must be done to directions as well as positions, or left
  // and right would swap: the engine's forward (0, 0, 1) becomes (0, 0, -1).
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
}

}  // namespace

struct OpenAlDevice::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::string name;

  struct Voice {
    ALuint source = 0;
    // Only compared with the submitted clip to notice a change; it is not dereferenced.
    const engine::AudioClip* clip = nullptr;
    bool paused = false;
  };
  // By the engine's voice id. A voice that could not start is not entered, so submit() tries it
  // again on its next call.
  std::map<uint64_t, Voice> voices;
  // Buffers by clip: the game's own samples, or a made sound by name.
  std::map<const engine::AudioClip*, engine::AudioClipPtr> clipsHeld;
  std::map<const engine::AudioClip*, ALuint> clipBuffers;
  std::map<std::string, ALuint> madeBuffers;
  // Because failed voices are retried on each submit, this limits the warning to one per clip
  // name.
  std::set<std::string> reportedMissing;

  // The order matters: OpenAL will not delete a buffer still attached to a source, and the context
  // must be released before it is destroyed and the device closed. It also runs after a
  // half-finished opening, hence the null checks.
  ~Impl() {
    for (auto& [id, v] : voices) {
      alSourceStop(v.source);
      alDeleteSources(1, &v.source);
    }
    for (auto& [clip, buffer] : clipBuffers) alDeleteBuffers(1, &buffer);
    for (auto& [name, buffer] : madeBuffers) alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
  }

  // Clamping comes before the conversion, as a value beyond int16_t would not convert properly:
  // 0.5 becomes 16383 and 1.5 becomes 32767. The format is mono because OpenAL positions only mono
  // buffers in space. alBufferData copies the data, so the local vector may go.
  static ALuint upload(const std::vector<float>& samples, int rate) {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
      pcm[i] = static_cast<int16_t>(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f);
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), rate);
    return buffer;
  }

  // 0 when the clip has no samples and no made sound fits its name.
  ALuint bufferFor(const engine::AudioClipPtr& clip) {
    // A clip's own samples take precedence over its name. Made sounds are cached by sound name, so
    // different clips that map to one sound share a buffer.
    if (!clip->samples().empty()) {
      auto it = clipBuffers.find(clip.get());
      if (it != clipBuffers.end()) return it->second;
      clipsHeld[clip.get()] = clip;  // the address stays unique while held
      return clipBuffers[clip.get()] = upload(clip->samples(), clip->sampleRate());
    }
    const std::string sound = soundFor(clip->name());
    if (sound.empty()) {
      if (reportedMissing.insert(clip->name()).second)
        engine::log::warning("desktop: no sound for the clip \"" + clip->name() + "\"");
      return 0;
    }
    auto it = madeBuffers.find(sound);
    if (it != madeBuffers.end()) return it->second;
    return madeBuffers[sound] = upload(*soundSamples(sound), kSoundRate);
  }

  // Runs at the start and on every update, so changes to volume, pitch, looping and position carry
  // over. OpenAL needs a positive pitch, hence the lower bound; 0 or less is handled by pausing in
  // start() and update().
  void place(ALuint source, const engine::PlayingSound& s) {
    alSourcef(source, AL_GAIN, s.muted ? 0.0f : std::clamp(s.volume, 0.0f, 1.0f));
    alSourcef(source, AL_PITCH, std::clamp(s.pitch, 0.05f, 4.0f));
    alSourcei(source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
    // The blend acts as a switch at 0.5. Below it the source sits on the listener, which removes
    // panning and distance loss.
    if (s.spatialBlend >= 0.5f) {
      ALfloat p[3];
      toAl(s.position, p);
      alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
      alSourcefv(source, AL_POSITION, p);
    } else {
      const ALfloat zero[3] = {0, 0, 0};
      alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSourcefv(source, AL_POSITION, zero);
    }
  }

  // Looping time wraps and other time is clamped: 7 s into a 3 s clip gives 1 or 3. A missing or
  // empty clip gives 0, which also avoids fmod by zero.
  static float offsetIn(const engine::PlayingSound& s) {
    float length = s.clip ? s.clip->length() : 0;
    if (length <= 0) return 0;
    return s.loop ? std::fmod(std::max(0.0f, s.time), length) : std::clamp(s.time, 0.0f, length);
  }

  void start(uint64_t id, const engine::PlayingSound& s) {
    ALuint buffer = bufferFor(s.clip);
    if (!buffer) return;
    ALuint source = 0;
    // Clears any earlier error, so that the check below reports on alGenSources alone.
    alGetError();
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR) return;  // out of sources: this voice stays silent
    // With the inverse clamped model and the default rolloff, gain is full up to 15 units, half at
    // 30, and falls no further beyond 600.
    alSourcef(source, AL_REFERENCE_DISTANCE, 15.0f);
    alSourcef(source, AL_MAX_DISTANCE, 600.0f);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    place(source, s);
    // A one-shot already past its end has nothing left to play, so its source is given back at
    // once.
    if (!s.loop && s.clip->length() > 0 && s.time >= s.clip->length()) {
      alDeleteSources(1, &source);
      return;
    }
    alSourcef(source, AL_SEC_OFFSET, offsetIn(s));
    // With pitch 0 or less the source is created but not played; update() starts it once the pitch
    // rises.
    Voice v{source, s.clip.get(), s.pitch <= 0};
    if (!v.paused) alSourcePlay(source);
    voices[id] = v;
  }

  void update(Voice& v, const engine::PlayingSound& s) {
    place(v.source, s);
    ALint state = 0;
    // Read before any pause or resume below. A one-shot that has run out is AL_STOPPED, so it is
    // neither moved nor restarted.
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    // The engine holds the position at pitch 0 or less.
    if (s.pitch <= 0 && state == AL_PLAYING) {
      alSourcePause(v.source);
      v.paused = true;
    } else if (s.pitch > 0 && v.paused) {
      alSourcePlay(v.source);
      v.paused = false;
    }
    // Follow a jump the engine made (a restart or a seek).
    if (state == AL_PLAYING || state == AL_PAUSED) {
      ALfloat at = 0;
      alGetSourcef(v.source, AL_SEC_OFFSET, &at);
      float want = offsetIn(s);
      float length = s.clip->length();
      float gap = std::fabs(at - want);
      // Around a loop the shorter way counts: in a 10 s clip, 9.9 against 0.1 is a gap of 0.2, not
      // 9.8. Up to 0.3 s is tolerated, so small drift between the two clocks does not cause
      // constant seeking.
      if (s.loop && length > 0) gap = std::min(gap, length - gap);
      if (gap > 0.3f) alSourcef(v.source, AL_SEC_OFFSET, want);
    }
  }
};

OpenAlDevice::OpenAlDevice(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OpenAlDevice::~OpenAlDevice() = default;

// Null for any other kind of device, such as the silent fallback.
const OpenAlDevice* asOpenAl(const engine::AudioDevice& device) {
  return dynamic_cast<const OpenAlDevice*>(&device);
}

std::unique_ptr<engine::AudioDevice> openAudioDevice(bool silent) {
  // OpenAL Soft reads its backend list once, at its first call.
  if (silent) setenv("ALSOFT_DRIVERS", "null", 1);
  auto impl = std::make_unique<OpenAlDevice::Impl>();
  {
    // The sound libraries report every backend they probe on stderr; the
    // outcome is said below in one line.
    fflush(stderr);
    const int saved = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    // Descriptor 2 is replaced only if its copy succeeded, so it can be restored. The change
    // affects the whole process, so other threads' stderr output is lost too until the restore.
    if (saved >= 0 && null >= 0) dup2(null, 2);
    impl->device = alcOpenDevice(nullptr);
    if (saved >= 0) {
      dup2(saved, 2);
      close(saved);
    }
    if (null >= 0) close(null);
  }
  if (!impl->device) {
    engine::log::info("desktop: no sound device could be opened; playing without sound");
    return std::make_unique<engine::SilentAudioDevice>();
  }
  impl->context = alcCreateContext(impl->device, nullptr);
  if (!impl->context || !alcMakeContextCurrent(impl->context)) {
    engine::log::info("desktop: the sound device has no usable context; playing without sound");
    // Returning drops `impl`, whose destructor closes the device opened above.
    return std::make_unique<engine::SilentAudioDevice>();
  }
  const ALCchar* name = alcGetString(impl->device, ALC_DEVICE_SPECIFIER);
  impl->name = name ? name : "";
  // This is a setting of the current context, so it has to come after alcMakeContextCurrent.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  return std::unique_ptr<engine::AudioDevice>(new OpenAlDevice(std::move(impl)));
}

// Expects the complete list on each call: a voice left out is stopped and its source deleted.
void OpenAlDevice::submit(const std::vector<engine::PlayingSound>& sounds,
                          const engine::ListenerPose& listener) {
  Impl& m = *impl_;
  ALfloat position[3], orientation[6];
  toAl(listener.position, position);
  toAl(listener.forward, orientation);
  // OpenAL takes six floats, forward first and then up.
  toAl(listener.up, orientation + 3);
  alListenerfv(AL_POSITION, position);
  alListenerfv(AL_ORIENTATION, orientation);

  std::set<uint64_t> present;
  for (const engine::PlayingSound& s : sounds) {
    // Skipped before being marked present, so a voice that has lost its clip is removed by the
    // sweep below.
    if (!s.clip) continue;
    present.insert(s.voice);
    auto it = m.voices.find(s.voice);
    // The same id with another clip is started afresh, since update() does not change a source's
    // buffer.
    if (it != m.voices.end() && it->second.clip != s.clip.get()) {
      alSourceStop(it->second.source);
      alDeleteSources(1, &it->second.source);
      m.voices.erase(it);
      it = m.voices.end();
    }
    if (it == m.voices.end())
      m.start(s.voice, s);
    else
      m.update(it->second, s);
  }
  for (auto it = m.voices.begin(); it != m.voices.end();) {
    if (present.count(it->first)) {
      ++it;
      continue;
    }
    alSourceStop(it->second.source);
    alDeleteSources(1, &it->second.source);
    it = m.voices.erase(it);
  }
}

// Includes paused voices and finished one-shots that the engine still lists.
int OpenAlDevice::voices() const { return static_cast<int>(impl_->voices.size()); }

// Asks OpenAL for each source's state, so paused and finished voices are not counted.
int OpenAlDevice::playingVoices() const {
  int n = 0;
  for (const auto& [id, v] : impl_->voices) {
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) ++n;
  }
  return n;
}

const std::string& OpenAlDevice::deviceName() const { return impl_->name; }

}  // namespace desktop
