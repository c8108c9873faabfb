#pragma once
// The browser's touch, mouse, keyboard and gamepad input as the engine's
// input, the same named axes and buttons as the desktop: "Horizontal",
// "Vertical", "Vertical1", "Horizontal1", "Fire1", "Fire2".
//
// The first finger down is the engine's pointer (it taps buttons and scrolls
// lists, as a mouse would). Every further finger held at the same time goes
// straight to the on-screen control it went down on, so the joystick and the
// throttle are held together.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/ui/pointer.h"

namespace engine {
class Button;
class SceneObject;
}  // namespace engine

namespace web {

class BrowserInput {
 public:
  explicit BrowserInput(engine::Engine& engine) : engine_(engine) {}

  // Positions arrive in pixels, origin bottom left.
  enum class Phase { Down, Move, Up };
  void touch(int id, Phase phase, engine::Vector2 at);
  void mouse(Phase phase, engine::Vector2 at);
  void wheel(float amount);
  // A KeyboardEvent's `code` ("KeyA", "ArrowLeft", "Escape"...).
  void key(const std::string& code, bool down);
  // One sampled standard-mapping gamepad: axes and analogue button values.
  struct Pad {
    std::vector<double> axes;
    std::vector<double> buttons;
  };
  void setPads(std::vector<Pad> pads) { pads_ = std::move(pads); }

  // While set, the pointer goes to the ad on screen instead of the game.
  void setPointerBlocked(bool blocked) { blocked_ = blocked; }
  // Taps (a press and a release close together) since the last call, for
  // text links and the ads' close buttons.
  std::vector<engine::Vector2> takeTaps() { return std::exchange(taps_, {}); }
  // Presses that went down while an ad was up.
  std::vector<engine::Vector2> takeBlockedPresses() { return std::exchange(blockedPresses_, {}); }

  // Before each engine frame: keys and sticks as axes.
  void update();
  // Delivers the extra fingers' presses, drags and releases to the controls
  // under them; inside the engine frame, after the engine's UI events.
  void deliverExtraFingers();

  int fingersDown() const { return static_cast<int>(fingers_.size()); }

 private:
  struct Finger {
    bool primary = false;
    engine::Vector2 downAt{}, at{};
    engine::Ref<engine::SceneObject> handler;
    engine::Ref<engine::Button> button;
  };
  struct Moment {
    int id;
    Phase phase;
    engine::Vector2 at;
  };
  void pointerDown(engine::Vector2 at);
  void pointerMove(engine::Vector2 at);
  void pointerUp(engine::Vector2 at);
  void setAxisIfChanged(const char* name, float value);

  engine::Engine& engine_;
  std::map<int, Finger> fingers_;
  std::vector<Moment> extra_;
  std::optional<engine::Vector2> pointerDownAt_;
  bool mouseHeld_ = false;
  bool blocked_ = false;
  std::vector<engine::Vector2> taps_, blockedPresses_;
  bool left_ = false, right_ = false, up_ = false, down_ = false;
  std::map<std::string, float> written_;
  std::vector<Pad> pads_;
  std::map<int, bool> padButtons_;
};

}  // namespace web
