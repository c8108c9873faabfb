/*
 * Provides a component that appends a "label:moment" line to one shared journal for each engine
 * callback it overrides, so that the order of callbacks across objects can be compared as a list
 * of strings. It also adds up damage received by message.
 */
#pragma once
// A component that writes down every moment the engine gives it.

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace test {

// One list serves the whole program, so lines stay in it from test to test until it is cleared.
inline std::vector<std::string>& journal() {
  static std::vector<std::string> lines;
  return lines;
}

class Recorder : public engine::Component {
 public:
  explicit Recorder(std::string name = "r") : label(std::move(name)) {}
  std::string label;
  engine::Ref<engine::Component> partner;
  engine::Ref<engine::SceneObject> target;
  std::string lastMessage;
  int damage = 0;

  // Returning true marks the message as handled; other messages go on to the base class.
  bool receiveMessage(std::string_view message, const engine::MessageArg& arg) override {
    if (message == "ApplyDamage") {
      damage += arg.asInt();
      lastMessage = std::string(message);
      return true;
    }
    return Component::receiveMessage(message, arg);
  }

 protected:
  void note(const char* moment) { journal().push_back(label + ":" + moment); }
  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void onFirstFrame() override { note("first"); }
  void onPhysicsStep() override { note("physics"); }
  void onFrame() override { note("frame"); }
  void onLateFrame() override { note("late"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
};

}  // namespace test
