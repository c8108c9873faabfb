#pragma once
// The settings screen's controls and graphics part: graphics quality, the
// frame-time display, inverted steering, camera sensitivity and the keys of
// steering, throttle and camera. Everything is written to the store at once;
// the front end picks it up from there.

#include <array>
#include <cstdint>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/text.h"
#include "platform/player_settings.h"

namespace scenes {

class ControlSettings : public engine::Component {
 public:
  engine::Ref<engine::Text> qualityText, frameTimeText, invertText, sensitivityText;
  std::array<engine::Ref<engine::Text>, platform::kKeyActionCount> keyTexts;

  void ToggleQuality();
  void ToggleFrameTime();
  void ToggleInvertSteering();
  void ChangeSensitivity(int step);
  // The next key pressed goes to the action; Escape leaves it as it was.
  void ListenForKey(int action);

  std::optional<platform::KeyAction> listening() const { return listening_; }

 protected:
  void onEnable() override;
  void onFrame() override;

 private:
  void change(const platform::PlayerSettings& settings);
  void show();
  std::optional<platform::KeyAction> listening_;
  int64_t listenFrame_ = 0;
};

}  // namespace scenes
