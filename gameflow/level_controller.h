#pragma once
// The per-level logic of the gameplay scene, held by the gameplay controller:
// starts the chosen level, renders its timer and kill counter, switches
// between the ship camera and the on-board view, and offers one revive by
// rewarded video when the time runs out.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/ui/text.h"
#include "framework/time_counter.h"
#include "gameflow/checkpoint_objective.h"
#include "gameflow/level_data.h"
#include "menus/store_selector.h"

class CameraController;
class ShipController;

class LevelController {
 public:
  LevelController() = default;
  // Copies the settings; a copy has no level running.
  LevelController(const LevelController& other);
  LevelController& operator=(const LevelController&) = delete;

  // The ship camera; its object's active state tells which view is current.
  engine::Ref<CameraController> playerCam;
  // The objective text on the description panel.
  engine::Ref<engine::Text> levelDiscriptionText;
  // The kill counter on the gameplay screen.
  engine::Ref<engine::Text> levelDiscriptionText2;
  // The remaining time on the gameplay screen.
  engine::Ref<engine::Text> TimerText;

 private:
  Orvik::StoreSelector storeSelector;
  std::vector<engine::Ref<MultiTask>> Levels;
  // Per level, the checkpoint course that wins it; empty for a kill level.
  std::vector<engine::Ref<CheckPoints>> CheckPointLevels;

 public:
  // The objective of the level being played.
  engine::Ref<MultiTask> currnetLevel;
  // The course of the level being played, when it is a checkpoint level.
  engine::Ref<CheckPoints> currentCourse;
  // The ship spawned for this level.
  engine::Ref<ShipController> player;
  // The level timer; replaced once at most, by the revive.
  std::unique_ptr<Orvik::TimeCounter> Timer;

  // `level` is 0-based. The timer is created held; the description's OK
  // button plays it.
  void StartLevel(int level);
  // Every frame, also while time is frozen.
  void DoUpdate();
  void SwitchObject();

  // Scene settings.
  void setStoreSelector(Orvik::StoreSelector selector) { storeSelector = std::move(selector); }
  const Orvik::StoreSelector& storeSelectorSetting() const { return storeSelector; }
  void setLevels(std::vector<engine::Ref<MultiTask>> levels) { Levels = std::move(levels); }
  const std::vector<engine::Ref<MultiTask>>& levelsSetting() const { return Levels; }
  void setCheckPoints(std::vector<engine::Ref<CheckPoints>> courses) {
    CheckPointLevels = std::move(courses);
  }

  // The revive's extra time, in seconds.
  static constexpr float kReviveSeconds = 60;

 private:
  // The level timer ran out.
  void WatchVideo();
  // The revive video's reward was granted.
  void Revive();

  bool timerRanOut = false;
  // The two lines as last composed, with what they were composed from: the
  // timer and its count, or the objective's kind (course or kills) and
  // figures. Checked every frame; they change about once a second, at a
  // kill or at a checkpoint.
  struct TimerShown {
    const Orvik::TimeCounter* timer = nullptr;
    bool ranOut = false;
    int32_t count = 0;
    float seconds = 0;
    bool operator==(const TimerShown&) const = default;
  };
  TimerShown timerShown_;
  std::string timerLine_;
  std::string objectiveLine_;
  std::array<int64_t, 3> objectiveFigures_{-1, -1, -1};

 public:
  // The current timer has run out: it reads 00 : 00, never a negative count.
  bool TimerRanOut() const { return timerRanOut; }
};
