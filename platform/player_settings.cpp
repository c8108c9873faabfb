/*
 * Reads the player's choices from the key-value store into a plain struct and writes them back.
 * Loading starts from the struct's defaults and takes a size, quality, sensitivity or key name
 * only if it passes a check. Saving compares first and leaves equal entries untouched.
 */
#include "platform/player_settings.h"

#include <algorithm>

namespace platform {

namespace {

using namespace settings_keys;

bool flag(const engine::KeyValueStore& store, std::string_view key) {
  return store.getInt(key) == 1;
}

void putInt(engine::KeyValueStore& store, std::string_view key, int32_t value) {
  // The fallback value + 1 differs from value, so an entry for which getInt falls back counts as
  // changed and is rewritten.
  if (!store.hasKey(key) || store.getInt(key, value + 1) != value) store.setInt(key, value);
}

// Keys kept for the game's own use or the front end's (Esc, F11, F12) are
// never taken by a binding.
bool bindable(engine::Key key) {
  using engine::Key;
  // Enter is refused too, beyond the three keys named above.
  return key != Key::Escape && key != Key::F11 && key != Key::F12 && key != Key::Enter;
}

}  // namespace

PlayerSettings PlayerSettings::load(const engine::KeyValueStore& store) {
  PlayerSettings s;
  const int w = store.getInt(kWindowWidth), h = store.getInt(kWindowHeight);
  // Width and height stand or fall together: a stored 1920 by 100 fails the height check and both
  // stay 0, which means fit the screen.
  if (w >= 160 && h >= 120 && w <= 16384 && h <= 16384) {
    s.windowWidth = w;
    s.windowHeight = h;
  }
  s.fullScreen = flag(store, kFullScreen);
  const int q = store.getInt(kGraphicsQuality);
  if (q == 1 || q == 2) s.quality = static_cast<GraphicsQuality>(q);
  s.showFrameTime = flag(store, kShowFrameTime);
  s.invertSteering = flag(store, kInvertSteering);
  if (store.hasKey(kCameraSensitivity)) {
    const int c = store.getInt(kCameraSensitivity, 100);
    if (c >= kMinSensitivity && c <= kMaxSensitivity) s.cameraSensitivity = c;
  }
  for (const KeyBinding& b : kKeyBindings) {
    engine::Key key = b.standard;
    // An unreadable or refused name leaves the standard key that s.keys already holds.
    if (engine::parseKey(store.getString(b.storeKey), key) && bindable(key))
      s.keys[static_cast<size_t>(b.action)] = key;
  }
  return s;
}

void PlayerSettings::save(engine::KeyValueStore& store) const {
  // A size of 0 is not written, so one stored earlier stays.
  if (windowWidth > 0 && windowHeight > 0) {
    putInt(store, kWindowWidth, windowWidth);
    putInt(store, kWindowHeight, windowHeight);
  }
  putInt(store, kFullScreen, fullScreen ? 1 : 0);
  if (quality != GraphicsQuality::Unset) putInt(store, kGraphicsQuality, static_cast<int>(quality));
  putInt(store, kShowFrameTime, showFrameTime ? 1 : 0);
  putInt(store, kInvertSteering, invertSteering ? 1 : 0);
  // Clamped because load drops values out of range: 400 is saved as 300, where a stored 400 would
  // read back as 100.
  putInt(store, kCameraSensitivity,
         std::clamp(cameraSensitivity, kMinSensitivity, kMaxSensitivity));
  for (const KeyBinding& b : kKeyBindings) {
    const std::string_view name = engine::keyName(key(b.action));
    if (store.getString(b.storeKey) != name) store.setString(b.storeKey, name);
  }
}

}  // namespace platform
