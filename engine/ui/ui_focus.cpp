/*
 * Moves one button focus by keyboard. Each frame turns at most one key into a move and chooses
 * among buttons gathered afresh from the UI's draw list, so covered or vanished buttons drop out
 * by themselves. Which button is focused is kept apart from whether the focus is shown: a pointer
 * press only hides it, and the next move key shows it again where it was, if still reachable.
 */
#include "engine/ui/ui_focus.h"

#include <cmath>
#include <limits>
#include <memory>

#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/ui/ui_events.h"

namespace engine {

namespace {

// The button a tap on `hit` presses: the hit object's or its nearest ancestor's.
Button* buttonAt(SceneObject* hit) {
  for (SceneObject* o = hit; o;
       o = o->transform().parent() ? &o->transform().parent()->object() : nullptr)
    if (auto* b = o->getComponent<Button>()) return b;
  return nullptr;
}

}  // namespace

std::vector<std::pair<Button*, Rect>> UiFocus::reachable() const {
  std::vector<std::pair<Button*, Rect>> out;
  const UiEvents* events = engine_.system<UiEvents>();
  if (!events) return out;
  // The result keeps the draw order, which is also the order Tab steps through. Only the centre is
  // tested, so a button with its centre covered is left out even if its edges show.
  for (const UiDrawItem& item : events->drawList()) {
    auto* b = item.object->getComponent<Button>();
    if (!b || !b->interactable || !b->isActiveAndEnabled()) continue;
    // Covered buttons (under a dialog) are out of reach, as they are for a tap.
    if (buttonAt(events->hitTest(item.rect.center())) != b) continue;
    out.emplace_back(b, item.rect);
  }
  return out;
}

std::optional<Rect> UiFocus::focusedRect() const {
  if (!shown_ || !enabled_ || !focused_) return std::nullopt;
  for (const auto& [button, rect] : reachable())
    if (button == focused_.get()) return rect;
  return std::nullopt;
}

void UiFocus::beforeFrame() {
  const Input* in = engine_.system<Input>();
  if (!in) return;
  // Comes before the enabled test, so a pointer press hides the focus even while navigation is
  // off.
  if (in->pointerDown()) shown_ = false;
  if (!enabled_) return;
  const bool shift = in->keyHeld(Key::LeftShift) || in->keyHeld(Key::RightShift);
  // When several keys go down in one frame the first match here wins: Left before Right, Up, Down
  // and Tab.
  Move m = in->keyDown(Key::Left)    ? Move::Left
           : in->keyDown(Key::Right) ? Move::Right
           : in->keyDown(Key::Up)    ? Move::Up
           : in->keyDown(Key::Down)  ? Move::Down
           : in->keyDown(Key::Tab)   ? (shift ? Move::Previous : Move::Next)
                                     : Move::None;
  if (m != Move::None) move(m);
  // Runs after the move, so Enter together with an arrow clicks the newly focused button. A value
  // from focusedRect also guarantees that `focused_` is not null.
  if ((in->keyDown(Key::Enter) || in->keyDown(Key::Space)) && shown_)
    if (focusedRect()) focused_->click();
}

void UiFocus::move(Move direction) {
  const auto buttons = reachable();
  if (buttons.empty()) {
    focused_ = nullptr;
    return;
  }
  const bool wasShown = shown_;
  shown_ = true;
  // Stays -1 when nothing is focused or the focused button is no longer reachable.
  int current = -1;
  for (size_t i = 0; i < buttons.size(); ++i)
    if (buttons[i].first == focused_.get()) current = static_cast<int>(i);
  if (current < 0 || !wasShown) {
    // The first key shows the focus where it is, or on the top-most, left-most
    // button, without moving it yet.
    if (current >= 0) return;
    // Heights within 1 pixel count as one row. With centres (300, 401) and (100, 400) the second
    // wins for being further left, although it is slightly lower.
    size_t best = 0;
    for (size_t i = 1; i < buttons.size(); ++i) {
      Vector2 a = buttons[i].second.center(), b = buttons[best].second.center();
      if (a.y > b.y + 1 || (std::abs(a.y - b.y) <= 1 && a.x < b.x)) best = i;
    }
    focused_ = buttons[best].first;
    return;
  }
  if (direction == Move::Next || direction == Move::Previous) {
    const int n = static_cast<int>(buttons.size());
    // Wraps at both ends. With three buttons, Previous from 0 gives (0 + 2) % 3 = 2; adding n - 1
    // instead of subtracting 1 keeps the remainder from going negative.
    focused_ = buttons[(current + (direction == Move::Next ? 1 : n - 1)) % n].first;
    return;
  }
  const Vector2 from = buttons[current].second.center();
  float bestScore = std::numeric_limits<float>::max();
  Button* best = nullptr;
  for (const auto& [button, rect] : buttons) {
    if (button == focused_.get()) continue;
    const Vector2 d{rect.center().x - from.x, rect.center().y - from.y};
    // `along` is the distance in the pressed direction, `across` the sideways offset; y grows
    // upward, so Down negates it.
    float along = 0, across = 0;
    switch (direction) {
      case Move::Left:
        along = -d.x, across = d.y;
        break;
      case Move::Right:
        along = d.x, across = d.y;
        break;
      case Move::Up:
        along = d.y, across = d.x;
        break;
      case Move::Down:
        along = -d.y, across = d.x;
        break;
      default:
        break;
    }
    // Drops buttons that are behind or level with the current one. If none is left, the focus
    // stays put, as arrows do not wrap.
    if (along <= 1) continue;
    // Straight ahead beats the same distance off to the side.
    const float score = along + 2 * std::abs(across);
    // A button 100 ahead scores 100 and beats one 60 ahead and 30 aside, which scores 120. On a
    // tie the one drawn earlier stays.
    if (score < bestScore) bestScore = score, best = button;
  }
  if (best) focused_ = best;
}

// Adds a system without looking for an existing one; uiFocus makes that check first.
UiFocus& detail::addUiFocus(Engine& engine) {
  auto made = std::make_unique<UiFocus>(engine);
  UiFocus& ref = *made;
  engine.addSystem(std::move(made));
  return ref;
}

}  // namespace engine
