#pragma once
// Sprites are known by name only; each name is drawn as a shape made in code
// (the UI shader draws them as anti-aliased distance fields).

#include <string_view>

namespace desktop {

enum class Shape {
  Rect = 0,     // plain rectangle (an image without a sprite)
  RoundedRect,  // any other name: panels, buttons, bars
  Circle,
  Ring,
  Padlock,
  Star,
  ArrowRight,  // play, next
  ArrowLeft,   // back, previous
  ArrowUp,
  ArrowDown,
  Cross,  // close
  Check,
  Pause,
  Coin,
  Gear,
  Plus,
  Minus,
  Crosshair,
  Home,
  Speaker,
  Note,
  Video,
  Heart,
  Glyph,  // a character of text
};

// The shape for a sprite name, by the words in it ("btnPlay", "lock_icon",
// "Stars"; case and plural endings do not matter): lock/padlock/unlock a
// padlock, star, coin/cash/money, close/cross/exit/quit, check/tick/ok,
// play/next/right/forward, back/prev/left, up, down, pause,
// setting/gear/option, home/menu, sound/speaker/audio, music,
// video/reward/ad, heart/life, crosshair/aim/target, plus/add, minus,
// circle/round/knob/dot/joystick/radar/minimap, ring. An empty name is a plain
// rectangle; any other a rounded one (panels, buttons, bars).
Shape shapeForSprite(std::string_view name);

}  // namespace desktop
