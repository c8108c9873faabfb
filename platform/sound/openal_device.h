#pragma once
// The engine's audio device on OpenAL Soft: each frame's list of sounding
// voices becomes OpenAL sources; placed sounds are heard from the listener.

#include <memory>
#include <string>

#include "engine/audio/audio_device.h"

namespace desktop {

// OpenAL on the default output; `silent` uses OpenAL Soft's null backend
// (the same code paths, no sound). Without a usable device: the engine's
// silent device, with one log line saying so.
std::unique_ptr<engine::AudioDevice> openAudioDevice(bool silent);

class OpenAlDevice;
// The OpenAL device behind `device`, or null when it is another kind.
const OpenAlDevice* asOpenAl(const engine::AudioDevice& device);

class OpenAlDevice : public engine::AudioDevice {
 public:
  ~OpenAlDevice() override;
  OpenAlDevice(const OpenAlDevice&) = delete;
  OpenAlDevice& operator=(const OpenAlDevice&) = delete;

  void submit(const std::vector<engine::PlayingSound>& sounds,
              const engine::ListenerPose& listener) override;

  // Sources alive now, and those among them playing (for tests).
  int voices() const;
  int playingVoices() const;
  const std::string& deviceName() const;

 private:
  friend std::unique_ptr<engine::AudioDevice> openAudioDevice(bool silent);
  struct Impl;
  explicit OpenAlDevice(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace desktop
