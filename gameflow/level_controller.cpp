/*
 * Runs one level at a time for the gameplay controller. StartLevel has to come first: it picks the
 * objective, ship, course and timer that the per-frame text update and the view switch then read.
 * When the timer runs out, time is frozen and the player gets either the revive offer or the
 * failed screen. A granted revive swaps in a second timer whose end leads straight to failure. End
 * screens and resuming go through the GameController singleton.
 */
#include "gameflow/level_controller.h"

#include <algorithm>
#include <string>

#include "camera_hud/camera_controller.h"
#include "combat/ship_controller.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/tools/number_text.h"
#include "gameflow/game_controller.h"
#include "platform/ads/ad_mediation.h"
#include "services/ad_placements.h"
#include "services/watch_video_ad_handler.h"

// Only the members listed here are carried over, so a new scene setting must be added to this list
// or a copy loses it. The timer stays behind because its callback captures the `this` of the
// object that created it.
LevelController::LevelController(const LevelController& other)
    : playerCam(other.playerCam),
      levelDiscriptionText(other.levelDiscriptionText),
      levelDiscriptionText2(other.levelDiscriptionText2),
      TimerText(other.TimerText),
      storeSelector(other.storeSelector),
      Levels(other.Levels),
      CheckPointLevels(other.CheckPointLevels) {}

void LevelController::StartLevel(int level) {
  // Hides every level's content first, so that whatever the scene had active, only the chosen
  // level is switched on at the end.
  for (const auto& entry : Levels)
    if (entry && entry->levelObject) entry->levelObject->setActive(false);

  if (Levels.empty()) {
    engine::log::error("LevelController: the scene has no levels to start");
    return;
  }
  // A stored level outside the list would index past it; play the nearest
  // level instead.
  int index = std::clamp(level, 0, static_cast<int>(Levels.size()) - 1);
  // `level` is 0-based but the log counts from 1: with 10 levels, a stored 12 gives index 9 and
  // the warning says level 13 does not exist, starting level 10.
  if (index != level)
    engine::log::warning("LevelController: level " + std::to_string(level + 1) +
                         " does not exist; starting level " + std::to_string(index + 1));
  currnetLevel = Levels[index];
  MultiTask* objective = currnetLevel.get();
  if (!objective) {
    engine::log::error("LevelController: level " + std::to_string(index + 1) + " has no objective");
    return;
  }
  if (levelDiscriptionText) levelDiscriptionText->text = objective->objective;

  Timer = std::make_unique<Orvik::TimeCounter>(
      [this] { WatchVideo(); }, static_cast<float>(objective->secsRequireToCompleteLevel), 0,
      false);
  Timer->Start(false);
  timerRanOut = false;

  // Without a ship, or without a ShipController on it, `player` is empty: the camera keeps its
  // previous target and SwitchObject does nothing.
  engine::SceneObject* ship = storeSelector.Active(objective->startPoint.get());
  player = ship ? ship->getComponent<ShipController>() : nullptr;
  if (playerCam && player) playerCam->target = player->shipCenter;

  // Objective and course are initialized before the level's content is activated, so that content
  // wakes to counters already set up. The course list may be shorter than `Levels`; an index past
  // its end means a kill level.
  objective->Initialize();
  currentCourse = static_cast<size_t>(index) < CheckPointLevels.size()
                      ? CheckPointLevels[static_cast<size_t>(index)]
                      : nullptr;
  if (CheckPoints* course = currentCourse.get()) course->Initialize();
  if (objective->levelObject) objective->levelObject->setActive(true);
}

void LevelController::DoUpdate() {
  // Read every frame, changed about once a second: a line is composed again
  // only when its figures have changed, and a label is written only when it
  // shows something else (whatever else wrote it, the next frame mends it).
  auto put = [](engine::Text& label, const std::string& line) {
    if (label.text != line) label.text = line;
  };
  if (engine::Text* timer = TimerText.get(); timer && Timer) {
    // The timer's address is part of the comparison, so the timer that a revive puts in place
    // forces a new line even if its count matches the old one.
    const TimerShown now{Timer.get(), timerRanOut, Timer->count(), Timer->seconds};
    if (!(now == timerShown_)) {
      timerShown_ = now;
      timerLine_ =
          timerRanOut ? "00 : 00" : Timer->Output(Orvik::TimeCounter::Format::milesecesInverse);
    }
    put(*timer, timerLine_);
  }
  engine::Text* objectiveText = levelDiscriptionText2.get();
  if (!objectiveText) return;
  std::array<int64_t, 3> figures;  // kind (course 0, kills 1), done, of
  if (CheckPoints* course = currentCourse.get())
    figures = {0, course->currentCheckPointIndex(), course->LastCheckPoint()};
  else if (MultiTask* objective = currnetLevel.get())
    figures = {1, objective->tasks.AttemptCounter, objective->tasks.requireNoOfAttempt};
  else
    return;
  // The stored figures begin at -1, which no kind uses, so the first frame composes the line.
  // Three kills of twelve give {1, 3, 12} and "KILLED ENEMY 03 / 12". A level with both a course
  // and a kill target shows the course.
  if (figures != objectiveFigures_) {
    objectiveFigures_ = figures;
    objectiveLine_ = (figures[0] == 0 ? "CHECKPOINTS " : "KILLED ENEMY ") +
                     Orvik::Padded(figures[1], 2) + " / " + Orvik::Padded(figures[2], 2);
  }
  put(*objectiveText, objectiveLine_);
}

void LevelController::SwitchObject() {
  ShipController* ship = player.get();
  CameraController* cam = playerCam.get();
  if (!ship || !cam) return;
  engine::SceneObject& camObject = cam->object();
  engine::SceneObject* onBoard = ship->FPSMain.get();
  // The camera object's active state is the only record of the current view. Each branch switches
  // one view off before the other on, so the two do not overlap.
  if (camObject.activeSelf()) {
    camObject.setActive(false);
    if (onBoard) onBoard->setActive(true);
    ship->Stop(true);
  } else {
    if (onBoard) onBoard->setActive(false);
    camObject.setActive(true);
    ship->Stop(false);
  }
  if (engine::SceneObject* controls = GameController::Instance()->shipControls.get())
    controls->setActive(camObject.activeSelf());
}

void LevelController::WatchVideo() {
  // Set before anything is shown, since DoUpdate keeps running while time is frozen and must read
  // 00 : 00 behind the offer.
  timerRanOut = true;
  GameController* game = GameController::Instance();
  game->engine().time().setTimeScale(0);
  Orvik::WatchVideoAdHandler* panel = game->videoADHandler.get();
  // With no panel or no video ready there is nothing to offer, so the level fails at once.
  if (!panel || !platform::AdMediation::instance().rewardedVideoAvailable(
                    services::placements::kRewardedVideo)) {
    game->ShowLevelFailed();
    return;
  }
  panel->CallWatchVideoAd(
      "Revive", "Watch video ad to Continue!", [this] { Revive(); },
      [] { GameController::Instance()->ShowLevelFailed(); });
}

void LevelController::Revive() {
  if (Timer) Timer->Stop();
  // No second offer: when the extra time runs out the level fails.
  Timer = std::make_unique<Orvik::TimeCounter>(
      [this] {
        timerRanOut = true;
        GameController::Instance()->ShowLevelFailed();
      },
      kReviveSeconds, 0, false);
  timerRanOut = false;
  Timer->Start(true);
  // Resuming comes last, once the new timer is started and the ran-out flag is cleared, so play
  // goes on against the fresh 60 seconds.
  GameController::Instance()->OnClickResume();
}
