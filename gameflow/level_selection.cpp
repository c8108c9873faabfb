/*
 * Keeps two saved numbers, the highest unlocked level and the chosen level, both counted from 1,
 * and draws the level buttons from them. Missing numbers are seeded on creation, before the first
 * frame reads them. Unlocking by video ends in a full refresh, while pressing an open level only
 * moves the choice and the highlight. UnlockNextLevel is static and touches only the store, so its
 * result shows at the panel's next refresh.
 */
#include "gameflow/level_selection.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/store/key_value_store.h"
#include "framework/audio_controller.h"
#include "framework/coroutines.h"
#include "framework/saved_keys.h"
#include "menus/menu_manager.h"
#include "services/watch_video_ad_handler.h"

namespace keys = Orvik::SavedKeys;

namespace {
void click() {
  if (auto* audio = Orvik::AudioController::Instance()) audio->Click();
}
}  // namespace

void Level::setUp(engine::SceneObject* lock, engine::Image* image, std::string selectSprite,
                  std::string unselectSprite) {
  Lock = lock;
  m_Image = image;
  select = std::move(selectSprite);
  unselect = std::move(unselectSprite);
}

void Level::Locklevel(bool isTrue) {
  if (Lock) Lock->setActive(isTrue);
}

void Level::Select() {
  if (m_Image) m_Image->sprite = select;
}

void Level::Unselect() {
  if (m_Image) m_Image->sprite = unselect;
}

void LevelSelection::onCreate() {
  engine::KeyValueStore& store = engine().store();
  if (!store.hasKey(keys::kCurrentLevel)) store.setInt(keys::kCurrentLevel, 1);
  if (!store.hasKey(keys::kUnlockLevel)) store.setInt(keys::kUnlockLevel, 1);
}

void LevelSelection::onFirstFrame() { UnlockLevel(); }

void LevelSelection::UnlockLevel() {
  engine::KeyValueStore& store = engine().store();
  const int unlocked = keys::ReadLevelNumber(store, keys::kUnlockLevel, kLastLevel);
  const int padlocks = std::min(static_cast<int>(LevelsButtons.size()), kLastLevel);
  // `j` counts from 0 and `unlocked` from 1: with 3 unlocked, buttons 0 to 2 (levels 1 to 3) are
  // open and the padlocks start at button 3.
  for (int j = 0; j < padlocks; ++j)
    if (Level* button = LevelsButtons[j].get()) button->Locklevel(j >= unlocked);
  // The highest unlocked level becomes the chosen one on every refresh.
  store.setInt(keys::kCurrentLevel, unlocked);
  Highlight();
  Orvik::CoroutineStatic::AfterWait(
      *this,
      [this] {
        if (!scrollbar) return;
        const int current = engine().store().getInt(keys::kCurrentLevel);
        // The choice is read when the wait ends, so a level picked in the meantime is the one
        // scrolled to. Level 4 of 10 gives 3 / 9, about 0.33.
        scrollbar->setValue(static_cast<float>(current - 1) / (kLastLevel - 1));
      },
      0.1f, false);
}

void LevelSelection::Highlight() {
  const int current = engine().store().getInt(keys::kCurrentLevel);
  for (size_t i = 0; i < LevelsButtons.size(); ++i)
    if (Level* button = LevelsButtons[i].get()) {
      if (static_cast<int>(i) + 1 == current)
        button->Select();
      else
        button->Unselect();
    }
}

void LevelSelection::OnClickLevel(int Level_No) {
  click();
  engine::KeyValueStore& store = engine().store();
  // A locked level never becomes the chosen one: the press offers the video, if there is a panel
  // for it, and returns.
  if (keys::ReadLevelNumber(store, keys::kUnlockLevel, kLastLevel) < Level_No) {
    if (Orvik::WatchVideoAdHandler* panel = videoADhandler.get()) {
      // The reward arrives later, when this panel may be gone, so the callback holds a Ref and
      // checks it instead of capturing `this`.
      engine::Ref<LevelSelection> self = this;
      panel->CallWatchVideoAd("Unlock Level", "Watch video ad to unlock level.", [self] {
        if (self) self->UnlockByVideo();
      });
    }
    return;
  }
  store.setInt(keys::kCurrentLevel, Level_No);
  Highlight();
}

void LevelSelection::UnlockByVideo() {
  engine::KeyValueStore& store = engine().store();
  // The lowest locked level, whichever locked button was pressed; never past
  // the last level.
  const int unlocked = keys::ReadLevelNumber(store, keys::kUnlockLevel, kLastLevel);
  // With 4 levels unlocked, a video started from button 8 opens level 5, and the refresh below
  // makes level 5 the chosen one.
  if (unlocked < kLastLevel) store.setInt(keys::kUnlockLevel, unlocked + 1);
  UnlockLevel();
}

void LevelSelection::OnClickNext() {
  click();
  MenuManager::Instance()->LoadGamePlay();
}

void LevelSelection::OnClickBack() { MenuManager::Instance()->ShowMenu(); }

void LevelSelection::UnlockNextLevel() {
  engine::KeyValueStore& store = engine::Engine::current().store();
  const int unlocked = store.getInt(keys::kUnlockLevel);
  const int current = store.getInt(keys::kCurrentLevel);
  // Only finishing the highest unlocked level counts: 5 unlocked and 5 chosen gives 6, while
  // replaying level 3 changes nothing. A repeated call is harmless too, since 6 no longer equals
  // the chosen 5.
  if (unlocked == current && current < kLastLevel) store.setInt(keys::kUnlockLevel, unlocked + 1);
}
