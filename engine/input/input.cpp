/*
 * Feeding calls change the held state, axes and pointer position at once, but collect presses,
 * releases and scrolling as pending. The next beforeFrame moves the pending changes into the sets
 * the game reads, so each shows for one frame. Feeds outside the span from beforeFrame to
 * endOfFrame are also reported to the watcher, and `feed` sends such a report back through the
 * same calls.
 */
#include "engine/input/input.h"

#include <array>
#include <utility>

namespace engine {

namespace {
// Searched in both directions, so a key needs an entry here to be parsed or named. Matching is
// case-sensitive.
constexpr std::pair<std::string_view, Key> kKeyNames[] = {
    {"Escape", Key::Escape},
    {"Space", Key::Space},
    {"Enter", Key::Enter},
    {"Tab", Key::Tab},
    {"Backspace", Key::Backspace},
    {"Left", Key::Left},
    {"Right", Key::Right},
    {"Up", Key::Up},
    {"Down", Key::Down},
    {"A", Key::A},
    {"B", Key::B},
    {"C", Key::C},
    {"D", Key::D},
    {"E", Key::E},
    {"F", Key::F},
    {"G", Key::G},
    {"H", Key::H},
    {"I", Key::I},
    {"J", Key::J},
    {"K", Key::K},
    {"L", Key::L},
    {"M", Key::M},
    {"N", Key::N},
    {"O", Key::O},
    {"P", Key::P},
    {"Q", Key::Q},
    {"R", Key::R},
    {"S", Key::S},
    {"T", Key::T},
    {"U", Key::U},
    {"V", Key::V},
    {"W", Key::W},
    {"X", Key::X},
    {"Y", Key::Y},
    {"Z", Key::Z},
    {"0", Key::Num0},
    {"1", Key::Num1},
    {"2", Key::Num2},
    {"3", Key::Num3},
    {"4", Key::Num4},
    {"5", Key::Num5},
    {"6", Key::Num6},
    {"7", Key::Num7},
    {"8", Key::Num8},
    {"9", Key::Num9},
    {"F1", Key::F1},
    {"F2", Key::F2},
    {"F3", Key::F3},
    {"F4", Key::F4},
    {"F5", Key::F5},
    {"F6", Key::F6},
    {"F7", Key::F7},
    {"F8", Key::F8},
    {"F9", Key::F9},
    {"F10", Key::F10},
    {"F11", Key::F11},
    {"F12", Key::F12},
    {"LeftShift", Key::LeftShift},
    {"RightShift", Key::RightShift},
    {"LeftControl", Key::LeftControl},
    {"RightControl", Key::RightControl},
};
}  // namespace

// Leaves `key` untouched when the name is unknown.
bool parseKey(std::string_view name, Key& key) {
  for (const auto& [n, k] : kKeyNames)
    if (n == name) {
      key = k;
      return true;
    }
  return false;
}

std::string_view keyName(Key key) {
  for (const auto& [n, k] : kKeyNames)
    if (k == key) return n;
  return "";
}

// SIZE_MAX stands for not found.
template <class V>
size_t Input::indexOf(const Named<V>& list, std::string_view name) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].first.size() == name.size() && list[i].first == name) return i;
  return SIZE_MAX;
}

// The pointer holds only until an entry is added, which may move the list's storage.
template <class V>
const V* Input::find(const Named<V>& list, std::string_view name) {
  const size_t i = indexOf(list, name);
  return i == SIZE_MAX ? nullptr : &list[i].second;
}

// Returns an index rather than a pointer, so that it stays good as the list grows; scrollAxis_
// relies on this.
template <class V>
size_t Input::findOrAdd(Named<V>& list, std::string_view name, bool& fresh) {
  const size_t i = indexOf(list, name);
  fresh = i == SIZE_MAX;
  if (!fresh) return i;
  list.emplace_back(std::string(name), V{});
  return list.size() - 1;
}

void Input::beforeFrame() {
  // Set before anything else: feeds from here to endOfFrame go untold, and their presses and
  // releases wait for the next frame.
  inFrame_ = true;
  // A key pressed and released between two frames shows as both down and up in this one, though no
  // longer held.
  down_ = std::exchange(pendingDown_, 0);
  up_ = std::exchange(pendingUp_, 0);
  // Most frames nothing was pressed: the sets stay as they are.
  if (!buttonsDown_.empty() || !pendingButtonsDown_.empty()) {
    // Done even with nothing pending, so that last frame's names go away.
    buttonsDown_ = std::move(pendingButtonsDown_);
    // A moved-from set has no specified contents, so it is emptied explicitly.
    pendingButtonsDown_.clear();
  }
  if (!buttonsUp_.empty() || !pendingButtonsUp_.empty()) {
    buttonsUp_ = std::move(pendingButtonsUp_);
    pendingButtonsUp_.clear();
  }
  pointerDown_ = std::exchange(pendingPointerDown_, false);
  pointerUp_ = std::exchange(pendingPointerUp_, false);
  // The axis is made on the first frame and never erased: its place holds.
  if (scrollAxis_ == SIZE_MAX) {
    bool fresh = false;
    scrollAxis_ = findOrAdd(axes_, "Mouse ScrollWheel", fresh);
  }
  // Overwrites the axis each frame, so it returns to 0 when nothing scrolled. The sum is not
  // clamped as in setAxis: amounts 1 and 2 read as 3.
  axes_[scrollAxis_].second = std::exchange(pendingScroll_, 0.0f);
}

float Input::axis(std::string_view name) const {
  const float* value = find(axes_, name);
  return value ? *value : 0.0f;
}

bool Input::button(std::string_view name) const {
  const bool* held = find(buttons_, name);
  return held && *held;
}
bool Input::buttonDown(std::string_view name) const { return buttonsDown_.count(name) > 0; }
bool Input::buttonUp(std::string_view name) const { return buttonsUp_.count(name) > 0; }

void Input::tell(InputFeed::Kind kind, Key key, std::string_view name, float value,
                 Vector2 position) {
  if (!watcher_ || inFrame_) return;
  InputFeed change;
  change.kind = kind;
  change.key = key;
  change.name = std::string(name);
  change.value = value;
  change.position = position;
  watcher_(change);
}

void Input::pressKey(Key key) {
  // Repeated presses of a held key make no new press and are not told.
  if (held_ & bit(key)) return;
  held_ |= bit(key);
  pendingDown_ |= bit(key);
  tell(InputFeed::Kind::KeyPress, key);
}
void Input::releaseKey(Key key) {
  if (!(held_ & bit(key))) return;
  held_ &= ~bit(key);
  pendingUp_ |= bit(key);
  tell(InputFeed::Kind::KeyRelease, key);
}

void Input::setAxis(std::string_view name, float value) {
  // Clamped before the comparison, so 1.5 after 1 counts as no change, and the watcher gets the
  // value really stored.
  value = math::clamp(value, -1.0f, 1.0f);
  bool fresh = false;
  float& state = axes_[findOrAdd(axes_, name, fresh)].second;
  // A new axis already equals 0, yet setting it to 0 is still told because it adds an entry.
  if (!fresh && state == value) return;
  state = value;
  tell(InputFeed::Kind::Axis, Key::Escape, name, value);
}

void Input::setButton(std::string_view name, bool held) {
  bool fresh = false;
  bool& state = buttons_[findOrAdd(buttons_, name, fresh)].second;
  // A new button starts released, so releasing an unknown one adds its entry but records no
  // release.
  if (state == held) return;
  if (held) pendingButtonsDown_.insert(std::string(name));
  if (!held) pendingButtonsUp_.insert(std::string(name));
  state = held;
  tell(InputFeed::Kind::Button, Key::Escape, name, held ? 1.0f : 0.0f);
}

void Input::setPointer(Vector2 position) {
  if (pointer_ == position) return;
  pointer_ = position;
  tell(InputFeed::Kind::Pointer, Key::Escape, {}, 0, position);
}

void Input::pressPointer(Vector2 position) {
  pointer_ = position;
  // Only the first press counts as going down. The call is told even when already held, since the
  // position may have changed.
  if (!pointerHeld_) pendingPointerDown_ = true;
  pointerHeld_ = true;
  tell(InputFeed::Kind::PointerPress, Key::Escape, {}, 0, position);
}
void Input::releasePointer(Vector2 position) {
  pointer_ = position;
  if (pointerHeld_) pendingPointerUp_ = true;
  pointerHeld_ = false;
  tell(InputFeed::Kind::PointerRelease, Key::Escape, {}, 0, position);
}

void Input::scroll(float amount) {
  // Adds up, so several scrolls before a frame arrive as one amount.
  pendingScroll_ += amount;
  tell(InputFeed::Kind::Scroll, Key::Escape, {}, amount);
}

// Replayed changes pass the same checks as live ones, and are told to the watcher under the same
// conditions.
void Input::feed(const InputFeed& change) {
  using Kind = InputFeed::Kind;
  switch (change.kind) {
    case Kind::KeyPress:
      return pressKey(change.key);
    case Kind::KeyRelease:
      return releaseKey(change.key);
    case Kind::Axis:
      return setAxis(change.name, change.value);
    case Kind::Button:
      return setButton(change.name, change.value != 0);
    case Kind::Pointer:
      return setPointer(change.position);
    case Kind::PointerPress:
      return pressPointer(change.position);
    case Kind::PointerRelease:
      return releasePointer(change.position);
    case Kind::Scroll:
      return scroll(change.value);
  }
}

Input& detail::addInput(Engine& engine) {
  auto made = std::make_unique<Input>();
  // Taken before the move, after which `made` no longer points to the input.
  Input& ref = *made;
  engine.addSystem(std::move(made));
  return ref;
}

}  // namespace engine
