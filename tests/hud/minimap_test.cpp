/*
 * Drives the minimap on a small canvas built by hand. A periodic scan gathers the active markers
 * and gives each enabled one a copy of the icon template its index names; while the game runs,
 * each frame hangs the camera over the player and moves the icons to where that camera sees their
 * objects, or to the rim. Tests create markers, call makeMap and run frames, the first of which
 * makes the icons. Scans go on while game time stands still, but movement does not.
 */
#include "camera_hud/minimap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/camera/camera.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"
#include "hud/hud_fixture.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// Lies off the canvas middle on purpose, so a test can tell the boundary's centre from the origin
// that icons are measured from.
constexpr Vector2 kCentre{40, -30};
constexpr float kRadius = 100;
// An icon still found here has been copied but not yet placed by the map.
constexpr Vector2 kTemplatePosition{7, 7};
// With a 60-degree view from 300 units up on a 200-unit square canvas, one
// world unit on the water is this many canvas units.
const float kUnitsPerWorld = 100 / (300 * std::tan(30 * engine::math::kDeg2Rad));

// Copies `actual` into v_ so that it is evaluated once, and the do-while makes the macro behave as
// a single statement.
#define EXPECT_VEC2_NEAR(actual, x_, y_, tol) \
  do {                                        \
    const Vector2 v_ = (actual);              \
    EXPECT_NEAR(v_.x, (x_), (tol)) << "x";    \
    EXPECT_NEAR(v_.y, (y_), (tol)) << "y";    \
  } while (0)

class MiniMapTest : public hud_test::HudScene {
 protected:
  MiniMapTest() {
    engine::SceneObject* canvas = engine.createObject("MapCanvas");
    canvasRect = canvas->addComponent<engine::UiRect>();
    canvasRect->size = {200, 200};
    panel = engine.createObject("MapPanel", &canvas->transform())->addComponent<engine::UiRect>();
    panel->anchoredPosition = kCentre;
    for (int i = 0; i < 2; ++i) {
      engine::SceneObject* icon = engine.createObject("Icon" + std::to_string(i));
      auto* rect = icon->addComponent<engine::UiRect>();
      // The sizes differ, 10 and 11, so a copy's size tells which template it came from.
      rect->size = {10.0f + i, 10.0f + i};
      rect->anchoredPosition = kTemplatePosition;
      // The templates stay hidden, so an icon that shows must be a copy the map has switched on.
      icon->setActive(false);
      templates.push_back(rect);
    }
  }

  // The map comes to life in the first frame after this.
  void makeMap(float radius = kRadius) {
    engine::SceneObject* o = engine.createObject("MapCamera");
    cam = o->addComponent<engine::Camera>();
    // Matches the square 200 x 200 canvas, which gives both axes the same scale.
    cam->setAspect(1);
    map = o->addComponent<MiniMap>();
    map->MapPanel = panel.get();
    map->m_Canvas = canvasRect.get();
    map->pointers = templates;
    // Sets the radius alone; the centre has to come from the panel's position.
    map->setBoundaryRadius(radius);
  }

  // Creation order matters to some tests, since the scan lists markers in the order of their
  // objects.
  MiniMapComponent* marker(const char* name, Vector3 at, int pointerIndex, bool isPlayer = false,
                           float yaw = 0) {
    engine::SceneObject* o = engine.createObject(name);
    o->transform().setPosition(at);
    o->transform().setEulerAngles({0, yaw, 0});
    auto* m = o->addComponent<MiniMapComponent>();
    m->pointerIndex = pointerIndex;
    m->isPlayer = isPlayer;
    return m;
  }

  // Reads through the pointer, so call it only once a scan has given the marker its icon.
  static Vector2 iconAt(const MiniMapComponent* m) { return m->pointer->anchoredPosition; }

  engine::Ref<engine::UiRect> canvasRect, panel;
  std::vector<engine::Ref<engine::UiRect>> templates;
  engine::Ref<engine::Camera> cam;
  engine::Ref<MiniMap> map;
};

TEST_F(MiniMapTest, FirstFrameGivesEveryMarkerAShownCopyOfItsTemplateUnderThePanel) {
  MiniMapComponent* player = marker("Player", {}, 0, true);
  MiniMapComponent* enemy = marker("Enemy", {0, 0, 40}, 1);
  makeMap();
  frames(1);

  ASSERT_TRUE(map->scanned());
  for (auto [m, index] : {std::pair{player, 0}, std::pair{enemy, 1}}) {
    ASSERT_TRUE(m->pointer) << m->name();
    // The template itself must not be handed out, because several markers may name the same index.
    EXPECT_NE(m->pointer.get(), templates[index].get());
    EXPECT_TRUE(m->pointer->object().activeInHierarchy());
    EXPECT_EQ(m->pointer->transform().parent(), &panel->transform());
    EXPECT_EQ(m->pointer->size, templates[index]->size);
  }
  EXPECT_EQ(map->boundarySetting().center, kCentre);
}

TEST_F(MiniMapTest, MapCameraHangsAboveThePlayerWithItsHeadingUp) {
  marker("Player", {10, 0, 20}, 0, true, 90);  // heading +X
  makeMap();
  frames(1);

  EXPECT_EQ(map->followed()->object().name(), "Player");
  const Vector3 at = map->transform().position();
  EXPECT_NEAR(at.x, 10, 1e-4);
  EXPECT_NEAR(at.y, 300, 1e-4);
  EXPECT_NEAR(at.z, 20, 1e-4);
  // This point lies 50 units ahead of the ship. The middle of the viewport is (0.5, 0.5), so ahead
  // means the middle column and the upper half.
  const Vector3 ahead = cam->worldToViewportPoint({60, 0, 20});
  EXPECT_NEAR(ahead.x, 0.5f, 1e-4);
  EXPECT_GT(ahead.y, 0.5f);
  const Vector3 right = cam->worldToViewportPoint({10, 0, -10});  // the ship's right: -Z
  EXPECT_GT(right.x, 0.5f);
  EXPECT_NEAR(right.y, 0.5f, 1e-4);
}

TEST_F(MiniMapTest, IconsShowWhereTheMapSeesTheirObjectsAndThePlayerStaysCentred) {
  MiniMapComponent* player = marker("Player", {10, 0, 20}, 0, true, 90);
  MiniMapComponent* ahead = marker("Ahead", {60, 0, 20}, 1);
  MiniMapComponent* right = marker("Right", {10, 0, -10}, 1);
  makeMap();
  frames(2);

  // The tolerance is zero because the player's icon is set to the middle and not projected.
  EXPECT_VEC2_NEAR(iconAt(player), 0, 0, 0);
  // One world unit is about 0.577 canvas units, so 50 ahead becomes about 28.9 up, and 30 to the
  // right becomes about 17.3 across. Both lie inside the rim, so neither icon is pinned.
  EXPECT_VEC2_NEAR(iconAt(ahead), 0, 50 * kUnitsPerWorld, 1e-3);
  EXPECT_VEC2_NEAR(iconAt(right), 30 * kUnitsPerWorld, 0, 1e-3);
}

TEST_F(MiniMapTest, FarObjectSitsOnTheRimInItsDirectionFromTheCentre) {
  marker("Player", {}, 0, true);
  MiniMapComponent* far = marker("Far", {5000, 0, 0}, 1);
  makeMap();
  frames(2);

  // The map sees it far to the right of the picture's middle, at canvas
  // (5000 k, 0); its icon is pinned where that line from the centre meets the rim.
  const Vector2 seen{5000 * kUnitsPerWorld, 0};
  // The direction is taken from the boundary's centre, not from the player's icon. Here `seen` is
  // about (2887, 0), and the rim point comes out near (140, -29), not at y = -30.
  const Vector2 rim = kCentre + (seen - kCentre).normalized() * kRadius;
  EXPECT_VEC2_NEAR(iconAt(far), rim.x, rim.y, 1e-3);
}

TEST_F(MiniMapTest, ZeroRadiusPutsEveryOtherIconOnTheCentre) {
  marker("Player", {}, 0, true);
  MiniMapComponent* near = marker("Near", {1, 0, 1}, 1);
  MiniMapComponent* far = marker("Far", {-900, 0, 300}, 1);
  makeMap(0);
  frames(2);

  // Near would be drawn less than a unit from the canvas middle, but a circle of radius 0 leaves
  // the centre as its one allowed place.
  EXPECT_EQ(iconAt(near), kCentre);
  EXPECT_EQ(iconAt(far), kCentre);
}

TEST_F(MiniMapTest, PausedIconsAndCameraFreezeWhileScansGoOn) {
  MiniMapComponent* player = marker("Player", {}, 0, true);
  MiniMapComponent* enemy = marker("Enemy", {0, 0, 40}, 1);
  makeMap();
  frames(2);
  const Vector3 cameraAt = map->transform().position();
  const Vector2 enemyIcon = iconAt(enemy);

  engine.time().setTimeScale(0);
  player->transform().setPosition({50, 0, 50});
  enemy->transform().setPosition({-80, 0, 0});
  // Created during the pause, so its icon can only come from a scan that runs while game time
  // stands still.
  MiniMapComponent* late = marker("Late", {0, 0, 10}, 1);
  seconds(0.5);

  EXPECT_EQ(map->transform().position(), cameraAt);
  EXPECT_EQ(iconAt(enemy), enemyIcon);
  ASSERT_TRUE(late->pointer);
  // The scan made the icon, but placing it belongs to the movement that is paused, so it keeps the
  // template's position.
  EXPECT_EQ(iconAt(late), kTemplatePosition);

  engine.time().setTimeScale(1);
  // A single frame after the pause is enough for the camera and the late icon to catch up.
  frames(1);
  EXPECT_NEAR(map->transform().position().x, 50, 1e-4);
  EXPECT_NE(iconAt(late), kTemplatePosition);
}

TEST_F(MiniMapTest, LaterMarkerGetsItsIconAtTheNextScanNotAtOnce) {
  marker("Player", {}, 0, true);
  makeMap();
  frames(1);
  MiniMapComponent* spawned = marker("Spawned", {0, 0, 10}, 1);
  frames(1);
  // One frame, 1/60 s, after the first scan is too soon for the next one.
  EXPECT_FALSE(spawned->pointer);

  // About 0.17 s after the first scan the next has run. Other tests rely on the same 0.15 s wait.
  seconds(0.15);
  EXPECT_TRUE(spawned->pointer);
}

TEST_F(MiniMapTest, WithSeveralPlayerMarkersTheLastLeadsAndAllSitCentred) {
  MiniMapComponent* first = marker("First", {0, 0, 0}, 0, true);
  MiniMapComponent* second = marker("Second", {100, 0, 50}, 0, true);
  makeMap();
  frames(2);

  // Second was created last, so it comes last in the scan and wins.
  EXPECT_EQ(map->followed(), &second->transform());
  EXPECT_NEAR(map->transform().position().x, 100, 1e-4);
  EXPECT_NEAR(map->transform().position().z, 50, 1e-4);
  EXPECT_EQ(iconAt(first), Vector2::zero());
  // Its icon is centred for being a player's; so is the first one's, although the map has moved
  // 100 units away from it.
  EXPECT_EQ(iconAt(second), Vector2::zero());
}

TEST_F(MiniMapTest, PointerIndexOutsideTheTemplatesGivesNoIcon) {
  marker("Player", {}, 0, true);
  // There are two templates, so 2 and -1 are the nearest indices outside the valid 0 and 1.
  MiniMapComponent* past = marker("Past", {0, 0, 5}, 2);
  MiniMapComponent* negative = marker("Negative", {0, 0, 6}, -1);
  makeMap();
  frames(2);

  EXPECT_FALSE(past->pointer);
  EXPECT_FALSE(negative->pointer);
  // The single child is the player's icon, so nothing was copied for the other two.
  EXPECT_EQ(panel->transform().childCount(), 1);
}

TEST_F(MiniMapTest, DeactivatedEnemyLosesItsIconAtOnceAndGetsANewOneWhenBack) {
  marker("Player", {}, 0, true);
  MiniMapComponent* enemy = marker("Enemy", {0, 0, 40}, 1);
  makeMap();
  frames(2);
  // A reference of the test's own, to follow this icon after the marker has let go of it.
  engine::Ref<engine::UiRect> icon = enemy->pointer;

  enemy->object().setActive(false);
  // No frame has run yet, so the icon is hidden within the setActive call itself; its destruction
  // shows one frame later.
  EXPECT_FALSE(icon->object().activeInHierarchy());
  frames(1);
  EXPECT_FALSE(icon);
  seconds(0.15);
  // The next scan drops the inactive marker, leaving the player as the one target with the one
  // icon.
  EXPECT_TRUE(map->foundTargets().size() == 1);
  EXPECT_EQ(panel->transform().childCount(), 1);

  enemy->object().setActive(true);
  seconds(0.15);
  ASSERT_TRUE(enemy->pointer);
  EXPECT_EQ(map->foundTargets().size(), 2u);
}

TEST_F(MiniMapTest, DisabledMarkerStaysWithoutIconUntilEnabled) {
  marker("Player", {}, 0, true);
  MiniMapComponent* enemy = marker("Enemy", {0, 0, 40}, 1);
  makeMap();
  frames(2);

  enemy->setEnabled(false);
  // Spans at least one scan, so the missing icon is due to the marker being disabled and not to a
  // scan still to come.
  seconds(0.3);
  EXPECT_FALSE(enemy->pointer);

  enemy->setEnabled(true);
  seconds(0.15);
  EXPECT_TRUE(enemy->pointer);
}

TEST_F(MiniMapTest, CopiedMarkerGetsAnIconOfItsOwn) {
  marker("Player", {}, 0, true);
  MiniMapComponent* enemy = marker("Enemy", {0, 0, 40}, 1);
  makeMap();
  frames(2);

  // The original already has an icon when it is copied. If the copy kept that pointer, the two
  // markers would share one icon and move it in turn.
  engine::SceneObject* copy = engine.copyObject(enemy->object(), {0, 0, -40}, {});
  auto* copied = copy->getComponent<MiniMapComponent>();
  EXPECT_FALSE(copied->pointer);
  seconds(0.15);
  ASSERT_TRUE(copied->pointer);
  EXPECT_NE(copied->pointer.get(), enemy->pointer.get());
  // The objects lie at z = 40 and z = -40, on opposite sides of the player, so their icons must
  // differ.
  EXPECT_NE(iconAt(copied), iconAt(enemy));
}

// The scan reads the markers' own list: it must find what a search of the
// scene finds, in the same order, whatever happened to a marker meanwhile.
TEST_F(MiniMapTest, ScanFindsWhatASearchOfTheSceneFinds) {
  MiniMapComponent* player = marker("Player", {}, 0, true);
  MiniMapComponent* early = marker("Early", {0, 0, 40}, 1);
  MiniMapComponent* gone = marker("Gone", {0, 0, 30}, 1);
  // Created before Asleep but given its marker last, which separates the order of objects from the
  // order in which markers were added.
  engine::SceneObject* pooled = engine.createObject("Pooled");
  MiniMapComponent* asleep = marker("Asleep", {0, 0, 20}, 1);
  makeMap();
  frames(2);
  // Switched off while its object is away: no moment reports its return.
  asleep->object().setActive(false);
  asleep->setEnabled(false);
  // A destroyed marker must vanish from the scan's list as well.
  engine.destroy(&gone->object());
  engine::SceneObject* copy = engine.copyObject(early->object(), {0, 0, -40}, {});
  // A marker added to an earlier object comes before the later ones.
  auto* late = pooled->addComponent<MiniMapComponent>();
  frames(1);
  asleep->object().setActive(true);
  seconds(0.15);

  // The search serves as the yardstick; the written-out list then fixes the order, so both cannot
  // be wrong in the same way unnoticed. Late stands between Early and Asleep because its object
  // does.
  const std::vector<MiniMapComponent*> searched = engine.findObjectsOfType<MiniMapComponent>();
  std::vector<MiniMapComponent*> scanned;
  for (const auto& ref : map->foundTargets()) scanned.push_back(ref.get());
  EXPECT_EQ(scanned, searched);
  EXPECT_EQ(scanned, (std::vector<MiniMapComponent*>{player, early, late, asleep,
                                                     copy->getComponent<MiniMapComponent>()}));
  EXPECT_FALSE(asleep->pointer);  // found, yet switched off: no icon
}

}  // namespace
