#pragma once
// Input as the game reads it: keys that went down this frame, the pointer,
// and named axes and buttons. The desktop front end, the virtual on-screen
// controls and tests feed it; the game only reads.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/math/vector.h"

namespace engine {

enum class Key {
  Escape,
  Space,
  Enter,
  Tab,
  Backspace,
  Left,
  Right,
  Up,
  Down,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
};
static_assert(static_cast<int>(Key::RightControl) < 64, "the input keeps one bit per key");

// Parses a key name such as "C", "Escape" or "Space"; false when unknown.
bool parseKey(std::string_view name, Key& key);

// One change fed to the input: what a recorder writes and a replay feeds back.
struct InputFeed {
  enum class Kind {
    KeyPress,
    KeyRelease,
    Axis,
    Button,
    Pointer,
    PointerPress,
    PointerRelease,
    Scroll
  };
  Kind kind = Kind::KeyPress;
  Key key = Key::Escape;  // KeyPress, KeyRelease
  std::string name;       // Axis, Button
  float value = 0;        // Axis; Button: 1 held, 0 released; Scroll
  Vector2 position{};     // Pointer, PointerPress, PointerRelease
};

// The name of a key ("Escape", "W"), as parseKey reads it.
std::string_view keyName(Key key);

class Input : public EngineSystem {
 public:
  Input() = default;
  Input(const Input&) = delete;  // it points into its own axes
  Input& operator=(const Input&) = delete;
  // Runs first in the frame, so "went down this frame" is cleared before the
  // feeders' events of the new frame arrive.
  int order() const override { return -100; }
  void beforeFrame() override;
  void endOfFrame() override { inFrame_ = false; }

  // --- reading
  bool keyDown(Key key) const { return (down_ & bit(key)) != 0; }  // went down this frame
  bool keyHeld(Key key) const { return (held_ & bit(key)) != 0; }
  bool keyUp(Key key) const { return (up_ & bit(key)) != 0; }  // went up this frame
  // A named axis in [-1, 1] ("Horizontal", "Vertical1", "Mouse ScrollWheel"...);
  // 0 for an axis nobody set.
  float axis(std::string_view name) const;
  bool button(std::string_view name) const;
  bool buttonDown(std::string_view name) const;
  bool buttonUp(std::string_view name) const;
  // Pointer in screen pixels, origin bottom left.
  Vector2 pointerPosition() const { return pointer_; }
  bool pointerHeld() const { return pointerHeld_; }
  bool pointerDown() const { return pointerDown_; }
  bool pointerUp() const { return pointerUp_; }

  // --- feeding (front end, on-screen controls, tests)
  // Events fed before a frame count as that frame's.
  void pressKey(Key key);
  void releaseKey(Key key);
  void setAxis(std::string_view name, float value);
  void setButton(std::string_view name, bool held);
  void setPointer(Vector2 position);
  void pressPointer(Vector2 position);
  void releasePointer(Vector2 position);
  // A scroll amount that lasts one frame on "Mouse ScrollWheel".
  void scroll(float amount);
  // Applies one recorded change through the feeding calls above.
  void feed(const InputFeed& change);

  // Told of every feed that changes the input and arrives before the frame's
  // renewal: from a driver (front end, scripted player, replay) between
  // frames or from a system ordered before this one. Feeds from inside the
  // frame (on-screen controls reacting to the pointer) are the game's own and
  // are not told. Empty to stop.
  void setFeedWatcher(std::function<void(const InputFeed&)> watcher) {
    watcher_ = std::move(watcher);
  }

 private:
  // One bit per key: read several times a frame by the game, and renewed
  // every frame, so no node walks for the usual case of nothing held.
  using KeySet = uint64_t;
  static KeySet bit(Key key) { return KeySet{1} << static_cast<unsigned>(key); }
  KeySet held_ = 0, down_ = 0, up_ = 0;
  KeySet pendingDown_ = 0, pendingUp_ = 0;
  // A handful of names each, read by name every frame: a short list scanned
  // by length first beats a tree of strings. Entries are never erased.
  template <class V>
  using Named = std::vector<std::pair<std::string, V>>;
  template <class V>
  static size_t indexOf(const Named<V>& list, std::string_view name);
  template <class V>
  static const V* find(const Named<V>& list, std::string_view name);
  // Made with a value of V{} when missing; `fresh` tells.
  template <class V>
  static size_t findOrAdd(Named<V>& list, std::string_view name, bool& fresh);
  Named<float> axes_;
  size_t scrollAxis_ = SIZE_MAX;  // axes_'s "Mouse ScrollWheel", once made
  Named<bool> buttons_;
  std::set<std::string, std::less<>> buttonsDown_, buttonsUp_, pendingButtonsDown_,
      pendingButtonsUp_;
  Vector2 pointer_{};
  bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
  bool pendingPointerDown_ = false, pendingPointerUp_ = false;
  float pendingScroll_ = 0;
  bool inFrame_ = false;
  std::function<void(const InputFeed&)> watcher_;
  void tell(InputFeed::Kind kind, Key key, std::string_view name = {}, float value = 0,
            Vector2 position = {});
};

namespace detail {
Input& addInput(Engine& engine);
}  // namespace detail

// The engine's input, made on first use. Inline, since components read it
// every frame: once made, it is the engine's remembered look-up.
inline Input& input(Engine& engine = Engine::current()) {
  if (Input* existing = engine.system<Input>()) return *existing;
  return detail::addInput(engine);
}

}  // namespace engine
