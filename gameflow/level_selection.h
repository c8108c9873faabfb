#pragma once
// The level-selection panel of the menu scene, and the rule by which
// completing a level unlocks the next one.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/scrollbar.h"

namespace Orvik {
class WatchVideoAdHandler;
}

// One level button: a padlock while locked, a highlight while chosen.
class Level : public engine::Component {
 public:
  void Locklevel(bool isTrue);
  void Select();
  void Unselect();

  // Scene settings.
  void setUp(engine::SceneObject* lock, engine::Image* image, std::string selectSprite,
             std::string unselectSprite);

 private:
  engine::Ref<engine::SceneObject> Lock;
  engine::Ref<engine::Image> m_Image;
  // Sprite names.
  std::string select;
  std::string unselect;
};

class LevelSelection : public engine::Component {
 public:
  // In level order: element 0 is level 1.
  std::vector<engine::Ref<Level>> LevelsButtons;
  // 0 shows level 1, 1 shows the last level.
  engine::Ref<engine::Scrollbar> scrollbar;
  engine::Ref<Orvik::WatchVideoAdHandler> videoADhandler;

  // Each level button, with its level number from 1.
  void OnClickLevel(int Level_No);
  void OnClickNext();
  void OnClickBack();

  // Completing the highest unlocked level unlocks the next, up to the last.
  static void UnlockNextLevel();

  // The last level.
  static constexpr int kLastLevel = 10;

 protected:
  void onCreate() override;
  void onFirstFrame() override;

 private:
  // Padlocks, the chosen level, highlight and scroll position.
  void UnlockLevel();
  void Highlight();
  // The unlock video's reward was granted.
  void UnlockByVideo();
};
