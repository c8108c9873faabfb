// What the gameplay screen tells the player, in the real scene: the orders'
// time limit and controls help, the hit flash and figure, the low-health
// warning, and why a level was lost.

#include <gtest/gtest.h>

#include <memory>

#include "combat/damage_manager.h"
#include "combat/ship_controller.h"
#include "engine/app/standard_systems.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/store/memory_store.h"
#include "framework/saved_keys.h"
#include "gameflow/content.h"
#include "gameflow/game_controller.h"
#include "gameflow/level_feedback.h"
#include "scenes/game_scenes.h"

namespace {

// Sixty of these steps make one simulated second, so a 60-pass loop covers about a second of play.
constexpr float kFrame = 1.0f / 60.0f;

class GamePlayFeedback : public ::testing::Test {
 protected:
  // The in-memory store is new for each test, so a level number saved by one test cannot reach the
  // next. The scenes must be registered here, before play() can load one by name.
  GamePlayFeedback() {
    engine::installStandardSystems(engine);
    engine.setStore(std::make_unique<engine::MemoryStore>());
    scenes::registerGameScenes(engine,
                               std::make_shared<const gameflow::GameContent>(
                                   gameflow::loadContent(gameflow::defaultContentDirectory())));
  }

  // Loads "GamePlay" on `level` (from 1) and, unless told not to, sets sail.
  void play(int level, bool setSail = true) {
    // The load takes only a scene name, so the level number reaches the scene through the store
    // and has to be written first.
    engine.store().setInt(Orvik::SavedKeys::kCurrentLevel, level);
    engine.scenes().load("GamePlay");
    engine.advanceFrames(3, kFrame);
    // With setSail false the orders are not confirmed, which is the state the test of the orders'
    // text needs.
    if (setSail) {
      GameController::Instance()->OnClickOK();
      engine.advanceFrames(2, kFrame);
    }
  }
  // Looked up on every call instead of kept, because a test may call play() several times and a
  // pointer from an earlier load would be stale.
  LevelFeedback* feedback() { return engine.find("Canvas")->getComponent<LevelFeedback>(); }
  DamageManagerPlayer* ship() {
    return GameController::Instance()
        ->levelController.player->object()
        .getComponent<DamageManagerPlayer>();
  }
  engine::SceneObject* failedPanel() { return feedback()->failedPanel.get(); }

  // Declared before the engine, so it is built first and destroyed last and is still alive while
  // the engine shuts down.
  engine::LogCapture log;
  engine::Engine engine;
};

TEST_F(GamePlayFeedback, OrdersStateTheTimeLimitAndTheFirstLevelShowsTheControls) {
  play(1, false);
  const MultiTask* level = GameController::Instance()->levelController.currnetLevel.get();
  ASSERT_NE(level, nullptr);
  // The expected text is built from the level's own limit, so a change of content does not break
  // the test. The fixed wording is pinned below with 125 seconds: two full minutes and 5 left
  // over, hence "02 : 05".
  EXPECT_EQ(feedback()->ordersNote->text,
            LevelFeedback::OrdersNote(level->secsRequireToCompleteLevel));
  EXPECT_TRUE(feedback()->controlsHelp->activeInHierarchy());

  play(2, false);
  // Checks the help's own flag, so a hidden parent cannot make this pass. Level 1 asks the
  // opposite question, whether the help and its parents are all active.
  EXPECT_FALSE(feedback()->controlsHelp->activeSelf());
  EXPECT_EQ(LevelFeedback::OrdersNote(125),
            "Time limit 02 : 05. Your turrets aim and fire by themselves.");
}

TEST_F(GamePlayFeedback, AHitFlashesRedInRealTimeAndTheBarShowsTheFigure) {
  play(1);
  DamageManagerPlayer* player = ship();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->healthText->text, std::to_string(player->HP));
  EXPECT_EQ(feedback()->hitFlash->color.a, 0);

  player->ApplyDamage(10);
  engine.advanceFrame(kFrame);
  // The bound is loose because the flash may already have faded a little in the frame that shows
  // it.
  EXPECT_GT(feedback()->hitFlash->color.a, 0.3f);
  EXPECT_EQ(player->healthText->text, std::to_string(player->HP));
  // The pause freezes the game, not the fade.
  GameController::Instance()->ShowPause();
  // Half a second is about thirty frames. A fade tied to game time would stand still during the
  // pause and leave the alpha above 0.
  engine.advanceSeconds(0.5, kFrame);
  EXPECT_EQ(feedback()->hitFlash->color.a, 0);
}

TEST_F(GamePlayFeedback, LowHealthBlinksAWarningAndTheBarTurnsRed) {
  play(1);
  DamageManagerPlayer* player = ship();
  engine::Text* warning = feedback()->lowHealthText.get();
  engine.advanceSeconds(1, kFrame);
  EXPECT_FALSE(warning->object().activeSelf());

  // The damage is chosen to leave a tenth of full health: at 100 of 100 it would be 90, leaving
  // 10.
  player->ApplyDamage(player->HP - player->maxHealth / 10);
  // More than 10 frames in each state proves a blink whatever phase it starts in; a warning that
  // stays on or off would leave one count at 0.
  int shown = 0, hidden = 0;
  for (int i = 0; i < 60; ++i) {
    engine.advanceFrame(kFrame);
    (warning->object().activeSelf() ? shown : hidden)++;
  }
  EXPECT_GT(shown, 10);
  EXPECT_GT(hidden, 10);
  // Red needs both checks, since a high red channel alone would also fit white or yellow.
  EXPECT_GT(player->healthBar->color.r, 0.8f);
  EXPECT_LT(player->healthBar->color.g, 0.4f);
}

TEST_F(GamePlayFeedback, TheDefeatScreenSaysWhyTheLevelWasLost) {
  struct Case {
    const char* name;
    const char* reason;
  };
  for (const Case& c : {Case{"sunk", "Your ship was sunk"},
                        Case{"rammed", "Rammed by an enemy ship"}, Case{"time", "Out of time"}}) {
    // Adds the case name to any failure in this pass, as the three cases share the same checks.
    SCOPED_TRACE(c.name);
    play(1);
    DamageManagerPlayer* player = ship();
    const std::string name = c.name;
    if (name == "sunk") {
      player->ApplyDamage(player->HP);
    } else if (name == "rammed") {
      // The rammer is created right on the ship, so the colliders overlap without steering either
      // one, and it is kinematic so that forces do not push it away.
      engine::SceneObject* rammer = engine.createObject("Rammer");
      rammer->setTag("Enemy");
      rammer->transform().setPosition(player->transform().position());
      rammer->addComponent<engine::Rigidbody>()->setKinematic(true);
      rammer->addComponent<engine::BoxCollider>()->setSize({30, 10, 30});
    } else {
      const MultiTask* level = GameController::Instance()->levelController.currnetLevel.get();
      // Stops about a second short of the limit to show that the level is not lost early. The
      // steps are 0.05 s, coarser than kFrame, to get through a long limit in fewer frames.
      engine.advanceSeconds(level->secsRequireToCompleteLevel - 1, 0.05f);
      EXPECT_FALSE(failedPanel()->activeSelf());
    }
    // In the time case these five seconds carry the clock past the limit and leave about four for
    // the panel to open.
    engine.advanceSeconds(5, 0.05f);
    // A failed ASSERT leaves the whole test, so the remaining cases would not run.
    ASSERT_TRUE(failedPanel()->activeSelf());
    EXPECT_EQ(feedback()->defeatReason->text, c.reason);
  }
}

}  // namespace
