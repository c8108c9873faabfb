/*
 * Changes the player's settings from buttons and key presses and shows the result in the texts.
 * The component holds no copy of the settings: each action loads them from the store, alters one
 * part and passes them to change, which saves and redraws. Only a pending key request is kept
 * here, begun by ListenForKey and answered in onFrame.
 */
#include "scenes/control_settings.h"

#include <algorithm>

#include "engine/input/input.h"

namespace scenes {

namespace {

platform::PlayerSettings stored() {
  return platform::PlayerSettings::load(engine::Engine::current().store());
}

void setText(engine::Ref<engine::Text>& text, const std::string& value) {
  // A text that is not set or already gone is skipped, so a screen may leave some out.
  if (engine::Text* t = text.get()) t->text = value;
}

}  // namespace

void ControlSettings::change(const platform::PlayerSettings& settings) {
  // Saved before show, which reads the store again and would otherwise display the old values.
  settings.save(engine::Engine::current().store());
  show();
}

void ControlSettings::ToggleQuality() {
  platform::PlayerSettings s = stored();
  // Low becomes High and everything else becomes Low, so the automatic state turns to Low on the
  // first press and the toggle does not lead back to it.
  s.quality = s.quality == platform::GraphicsQuality::Low ? platform::GraphicsQuality::High
                                                          : platform::GraphicsQuality::Low;
  change(s);
}

void ControlSettings::ToggleFrameTime() {
  platform::PlayerSettings s = stored();
  s.showFrameTime = !s.showFrameTime;
  change(s);
}

void ControlSettings::ToggleInvertSteering() {
  platform::PlayerSettings s = stored();
  s.invertSteering = !s.invertSteering;
  change(s);
}

void ControlSettings::ChangeSensitivity(int step) {
  platform::PlayerSettings s = stored();
  s.cameraSensitivity =
      std::clamp(s.cameraSensitivity + step, platform::kMinSensitivity, platform::kMaxSensitivity);
  change(s);
}

void ControlSettings::ListenForKey(int action) {
  // The action arrives as a plain int and later indexes the key array, so values outside it are
  // dropped here.
  if (action < 0 || action >= platform::kKeyActionCount) return;
  listening_ = static_cast<platform::KeyAction>(action);
  // The click that asked is not the answer.
  listenFrame_ = engine::Engine::current().time().frameCount();
  show();
}

void ControlSettings::onEnable() {
  // A request left open when the screen was closed must not catch a key after it opens again.
  listening_.reset();
  show();
}

void ControlSettings::onFrame() {
  // A request made in frame 100 is first checked in frame 101.
  if (!listening_ || engine::Engine::current().time().frameCount() <= listenFrame_) return;
  const engine::Input& in = engine::input();
  // Keys are tried in the order of their numbers up to RightControl, so of two pressed in one
  // frame the lower-numbered wins.
  for (int k = 0; k <= static_cast<int>(engine::Key::RightControl); ++k) {
    const auto key = static_cast<engine::Key>(k);
    if (!in.keyDown(key)) continue;
    // Copied before the reset, which empties the optional; the reset comes before show so that the
    // text returns to a key name.
    const platform::KeyAction action = *listening_;
    listening_.reset();
    using engine::Key;
    // These four keep their fixed uses: they end the request and leave the binding alone.
    if (key != Key::Escape && key != Key::Enter && key != Key::F11 && key != Key::F12) {
      platform::PlayerSettings s = stored();
      // A key does one thing: the action that had it gets this one's old key.
      auto& keys = s.keys;
      const size_t mine = static_cast<size_t>(action);
      for (auto& other : keys)
        if (other == key) other = keys[mine];
      // Must come after the loop, which still needs the old key. If this action has A, another has
      // C and C is pressed, the other gets A and this one C. Pressing the action's own key changes
      // nothing.
      keys[mine] = key;
      change(s);
    } else {
      show();
    }
    return;
  }
}

void ControlSettings::show() {
  const platform::PlayerSettings s = stored();
  // Until the first level has measured the machine, the choice is automatic.
  setText(qualityText, s.quality == platform::GraphicsQuality::Low    ? "LOW"
                       : s.quality == platform::GraphicsQuality::High ? "HIGH"
                                                                      : "AUTO");
  setText(frameTimeText, s.showFrameTime ? "ON" : "OFF");
  setText(invertText, s.invertSteering ? "ON" : "OFF");
  setText(sensitivityText, std::to_string(s.cameraSensitivity) + "%");
  for (const platform::KeyBinding& b : platform::kKeyBindings) {
    const size_t i = static_cast<size_t>(b.action);
    // The texts are indexed by action, not by place in kKeyBindings. An empty listening_ equals no
    // action, so without a request the key names are shown.
    setText(keyTexts[i],
            listening_ == b.action ? "press a key" : std::string(engine::keyName(s.keys[i])));
  }
}

}  // namespace scenes
