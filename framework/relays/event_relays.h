#pragma once
// Components that pass an object's enable, disable and first-frame moments on
// to scene events, unchanged and unfiltered.

#include "engine/core/component.h"
#include "engine/events/scene_event.h"

namespace Orvik {

// The event fields carry the names of the engine's moments (`onEnable`,
// `onDisable`); a field cannot share a name with an overriding function, so
// this base takes the moments and hands them on under other names.
class EnableRelay : public engine::Component {
 protected:
  EnableRelay() = default;
  EnableRelay(const EnableRelay&) = default;
  virtual void relayEnable() = 0;
  virtual void relayDisable() = 0;

 private:
  void onEnable() final { relayEnable(); }
  void onDisable() final { relayDisable(); }
};

}  // namespace Orvik

class OnEnableOnDisable : public Orvik::EnableRelay {
 public:
  engine::SceneEvent onEnable;
  engine::SceneEvent onDisable;

 protected:
  void relayEnable() override { onEnable.invoke(); }
  void relayDisable() override { onDisable.invoke(); }
};

class OnEvent : public Orvik::EnableRelay {
 public:
  engine::SceneEvent onEnable;
  engine::SceneEvent onDisable;

 protected:
  void relayEnable() override { onEnable.invoke(); }
  void relayDisable() override { onDisable.invoke(); }
};

namespace Orvik {

// Also fires `start` on its first frame, once in its life, after the first
// `onEnable`.
class OnEvent : public EnableRelay {
 public:
  engine::SceneEvent start;
  engine::SceneEvent onEnable;
  engine::SceneEvent onDisable;

 protected:
  void onFirstFrame() override { start.invoke(); }
  void relayEnable() override { onEnable.invoke(); }
  void relayDisable() override { onDisable.invoke(); }
};

}  // namespace Orvik
