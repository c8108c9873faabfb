#pragma once
// What must hold after every frame of the game, whatever the player does:
// time stands still exactly while a panel that freezes it is shown, one
// modal panel at most takes input and nothing under it reacts, a level
// always ends, the timer never shows a negative count, and the saved wallet,
// unlocked levels and owned ships only change the ways the game allows.

#include <optional>
#include <set>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/ui/modal.h"
#include "gameflow/content.h"

namespace app {

class PlayInvariants {
 public:
  PlayInvariants(engine::Engine& engine, const gameflow::GameContent& content);

  // Before a frame: notes what the frame must leave alone.
  void beforeFrame();
  // After a frame: the first rule broken, described; nullopt when all hold.
  std::optional<std::string> afterFrame();

  // Levels whose end was seen, and the longest unfrozen play of one.
  int levelsEnded() const { return levelsEnded_; }
  // Times the level timer ran out.
  int timeOuts() const { return timeOuts_; }

  // Seconds of unfrozen game time a level may last past its limit and one
  // revive: the two-second waits of an objective or a death, and frames.
  static constexpr double kLevelMargin = 15;

 private:
  std::optional<std::string> checkTime();
  std::optional<std::string> checkModals();
  std::optional<std::string> checkLevel();
  std::optional<std::string> checkSaved();
  std::optional<std::string> checkScenes();
  bool shown(std::string_view path) const;

  engine::Engine& engine_;
  const gameflow::GameContent& content_;
  std::string scene_;
  int sceneHandle_ = -1;
  int sceneFrames_ = 0;

  // Before the frame.
  engine::Ref<engine::Modal> topModal_;
  int pressCount_ = 0;
  std::optional<float> lever_;

  // The level being played.
  double levelTime_ = 0;
  bool levelOver_ = false;
  int levelsEnded_ = 0;
  int timeOuts_ = 0;
  bool ranOut_ = false;

  // Saved progress as last seen.
  bool seenSaved_ = false;
  int cash_ = 0;
  int unlockLevel_ = 0;
  std::set<int> owned_;
};

}  // namespace app
