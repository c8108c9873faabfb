#pragma once
// What the player sets for the window, the picture and the controls, kept in
// the engine's key-value store beside the saved progress. Every front end
// and the settings screen read and write it through these keys.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/input/input.h"
#include "engine/store/key_value_store.h"

namespace platform {

namespace settings_keys {
// Window size in window units; 0 or absent: fit the screen.
inline constexpr std::string_view kWindowWidth = "WindowWidth";
inline constexpr std::string_view kWindowHeight = "WindowHeight";
// 1: full screen.
inline constexpr std::string_view kFullScreen = "WindowFullScreen";
// 0: not chosen yet (measured on the first level), 1 low, 2 high.
inline constexpr std::string_view kGraphicsQuality = "GraphicsQuality";
// 1: the frame time shows in a corner.
inline constexpr std::string_view kShowFrameTime = "ShowFrameTime";
// 1: left and right steering swap.
inline constexpr std::string_view kInvertSteering = "InvertSteering";
// Percent of the normal camera turning speed.
inline constexpr std::string_view kCameraSensitivity = "CameraSensitivity";
}  // namespace settings_keys

enum class GraphicsQuality : int32_t { Unset = 0, Low = 1, High = 2 };

// The actions a player can put on other keys; the arrow keys always work too.
enum class KeyAction { SteerLeft, SteerRight, ThrottleUp, ThrottleDown, ChangeCamera };
inline constexpr int kKeyActionCount = 5;

struct KeyBinding {
  KeyAction action;
  std::string_view storeKey;  // a string: the key's name as engine::parseKey reads it
  std::string_view label;     // as the settings screen shows it
  engine::Key standard;
};
inline constexpr std::array<KeyBinding, kKeyActionCount> kKeyBindings{{
    {KeyAction::SteerLeft, "KeySteerLeft", "Steer left", engine::Key::A},
    {KeyAction::SteerRight, "KeySteerRight", "Steer right", engine::Key::D},
    {KeyAction::ThrottleUp, "KeyThrottleUp", "Ahead", engine::Key::W},
    {KeyAction::ThrottleDown, "KeyThrottleDown", "Astern", engine::Key::S},
    {KeyAction::ChangeCamera, "KeyChangeCamera", "Camera", engine::Key::C},
}};

inline constexpr int kMinSensitivity = 25, kMaxSensitivity = 300;

struct PlayerSettings {
  int windowWidth = 0, windowHeight = 0;
  bool fullScreen = false;
  GraphicsQuality quality = GraphicsQuality::Unset;
  bool showFrameTime = false;
  bool invertSteering = false;
  int cameraSensitivity = 100;
  std::array<engine::Key, kKeyActionCount> keys{engine::Key::A, engine::Key::D, engine::Key::W,
                                                engine::Key::S, engine::Key::C};

  engine::Key key(KeyAction action) const { return keys[static_cast<size_t>(action)]; }

  // Values out of range or of the wrong type read as the defaults.
  static PlayerSettings load(const engine::KeyValueStore& store);
  // Writes only the keys whose value differs from what the store holds.
  void save(engine::KeyValueStore& store) const;
};

}  // namespace platform
