#pragma once
// The scripted player: answers the consent, claims the daily reward, buys a
// ship, plays a level and reports everything that happens along the way. An
// engine system, so the headless run and the window (--autoplay) share it.

#include <fmt/core.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "app/options.h"
#include "engine/core/engine.h"
#include "gameflow/content.h"

namespace app {

// Acts before each frame, after the input has been renewed, and reports what
// the frame changed at its end; the same in the window and headless.
class ScriptedPlayer : public engine::EngineSystem {
 public:
  ScriptedPlayer(engine::Engine& engine, const Options& options,
                 const gameflow::GameContent& content)
      : engine_(engine), options_(options), content_(content) {}

  int order() const override { return -50; }
  void beforeFrame() override;
  void endOfFrame() override;

  bool finished() const { return announced_; }

 private:
  template <class... Args>
  void say(fmt::format_string<Args...> format, Args&&... args);

  engine::SceneObject* shown(std::string_view path) const;
  bool press(std::string_view path);
  void act(const std::string& scene);
  void actInMenu();
  int chooseShip() const;
  void actInLevel();
  std::string rewardText() const;
  void steer();
  void pause(double seconds);
  void report();

  engine::Engine& engine_;
  const Options& options_;
  const gameflow::GameContent& content_;
  int sceneFrames_ = 0;
  std::string step_;
  double waitUntil_ = 0;
  float throttle_ = 0;
  int kills_ = 0;
  std::set<std::string> screens_;
  size_t adCalls_ = 0, events_ = 0;
  std::optional<std::string> outcome_;
  std::string scene_;
  bool announced_ = false;
};

// Adds the scripted player as a system of `engine`.
ScriptedPlayer& addScriptedPlayer(engine::Engine& engine, const Options& options,
                                  const gameflow::GameContent& content);

}  // namespace app
