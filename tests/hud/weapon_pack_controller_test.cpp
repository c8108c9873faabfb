/*
 * Runs the weapon controllers and the input handler with real launchers, whose OnActive flags and
 * remaining ammo tell what happened. The fixture builds one controller with three packs of two
 * launchers and keeps its own references to them. A test sets the controller's fields, runs frames
 * so that they take effect, then switches or fires and checks which packs are active and how many
 * rounds are gone. Tests that count shots first let half a second pass, so that the launchers are
 * ready to fire.
 */
#include "combat/weapon_pack_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/weapon_launcher.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/render/renderer_model.h"
#include "hud/hud_fixture.h"

namespace {

// Counts the fire messages its object receives.
class FireLog : public engine::Component {
 public:
  int started = 0;
  int stopped = 0;
  bool receiveMessage(std::string_view message, const engine::MessageArg& arg) override {
    // The comma counts first and then returns true, which marks the message as handled. Messages
    // with other names go on to the base class.
    if (message == "StartedFire") return ++started, true;
    if (message == "StoppedFire") return ++stopped, true;
    return engine::Component::receiveMessage(message, arg);
  }
};

class WeaponPackTest : public hud_test::HudScene {
 protected:
  // A launcher that fires on every call once its gate is open and never
  // runs dry within a test.
  WeaponLauncher* launcher(const char* name) {
    engine::SceneObject* o = engine.createObject(name);
    auto* l = o->addComponent<WeaponLauncher>();
    l->FireRate = 0;
    // shots() subtracts from this same 1000, so the two numbers must change together.
    l->Ammo = l->AmmoMax = 1000;
    return l;
  }
  // Three packs of two launchers each.
  WeaponPackController* controller() {
    auto* c = engine.createObject("Vessel")->addComponent<WeaponPackController>();
    for (int p = 0; p < 3; ++p) {
      WeaponPack pack;
      for (int i = 0; i < 2; ++i) {
        // Builds names such as L01 for pack 0, launcher 1.
        std::string name = "L";
        name += std::to_string(p);
        name += std::to_string(i);
        WeaponLauncher* l = launcher(name.c_str());
        pack.WeaponLists.push_back(l);
        // The same launcher goes into the pack and into the fixture's table, so the helpers can
        // look it up without going through the controller.
        launchers[p].push_back(l);
      }
      c->weaponPacks.push_back(pack);
    }
    return c;
  }
  bool active(int pack) const {
    return launchers[pack][0]->OnActive && launchers[pack][1]->OnActive;
  }
  // Not the opposite of active(): a pack with just one launcher on satisfies neither.
  bool inactive(int pack) const {
    return !launchers[pack][0]->OnActive && !launchers[pack][1]->OnActive;
  }
  int shots(int pack) const {
    int n = 0;
    // Adds up both launchers, so one volley from a pack counts as 2.
    for (auto& l : launchers[pack]) n += 1000 - l->Ammo;
    return n;
  }

  std::vector<engine::Ref<WeaponLauncher>> launchers[3];
};

// The tags and the crosshair flag are set on the controller before its first frame, and that frame
// must pass them on.
TEST_F(WeaponPackTest, FirstFrameHandsTagsToAllAndTheCrosshairToEachFirstLauncher) {
  WeaponPackController* c = controller();
  c->TargetTag = {"Enemy", "Boss"};
  c->IgnoreTag = {"Player"};
  c->ShowCrosshair = true;
  frames(1);
  for (auto& pack : launchers) {
    for (auto& l : pack) {
      EXPECT_EQ(l->TargetTag, c->TargetTag);
      EXPECT_EQ(l->IgnoreTag, c->IgnoreTag);
    }
    EXPECT_TRUE(pack[0]->ShowCrosshair);
    EXPECT_FALSE(pack[1]->ShowCrosshair);
  }
}

TEST_F(WeaponPackTest, OnlyTheCurrentPackStaysActive) {
  WeaponPackController* c = controller();
  c->CurrentWeapon = 1;
  frames(1);
  EXPECT_TRUE(inactive(0));
  EXPECT_TRUE(active(1));
  // Switched on behind the controller's back. The next frame turns it off again, so the rule is
  // applied continually and not only when the weapon changes.
  launchers[2][0]->OnActive = true;
  frames(1);
  EXPECT_TRUE(inactive(2));
}

TEST_F(WeaponPackTest, SwitchFromTheLastPackWrapsToTheFirst) {
  WeaponPackController* c = controller();
  c->CurrentWeapon = 2;
  frames(1);
  c->SwitchWeapon();
  // The step from index 2 would lead to 3, past the last pack, so it goes to 0. The flags below
  // are right without another frame.
  EXPECT_EQ(c->CurrentWeapon, 0);
  EXPECT_TRUE(active(0));
  EXPECT_TRUE(inactive(1));
  EXPECT_TRUE(inactive(2));
  EXPECT_EQ(c->GetCurrentWeapon(), launchers[0][0].get());
}

TEST_F(WeaponPackTest, LaunchingPastThePacksFiresNothingAndLeavesNoneActive) {
  WeaponPackController* c = controller();
  // Without this wait, launchers that were not yet ready could explain the zero shots. After it,
  // only the index can.
  seconds(0.5);
  c->LaunchWeapon(5);
  // The index is stored as given, even though only 0 to 2 exist, and the getters then answer null.
  EXPECT_EQ(c->CurrentWeapon, 5);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(shots(p), 0);
  frames(1);
  for (int p = 0; p < 3; ++p) EXPECT_TRUE(inactive(p));
  EXPECT_EQ(c->GetCurrentWeapon(), nullptr);
  EXPECT_EQ(c->GetCurrentWeaponPack(), nullptr);

  c->SwitchWeapon();
  // From 5 the switch goes to 0 and not to 6, so an index out of range recovers with one switch.
  EXPECT_EQ(c->CurrentWeapon, 0);
  EXPECT_TRUE(active(0));
}

TEST_F(WeaponPackTest, EmptyEntriesAreSkipped) {
  WeaponPackController* c = controller();
  c->weaponPacks.insert(c->weaponPacks.begin() + 1, std::nullopt);  // packs 0, -, 1, 2
  c->CurrentWeapon = 1;
  frames(1);
  // The current entry is the empty one, so there is nothing to launch and the call must simply
  // return.
  c->LaunchWeapon();
  EXPECT_EQ(c->GetCurrentWeaponPack(), nullptr);
  c->SwitchWeapon();
  EXPECT_EQ(c->CurrentWeapon, 2);
  // The inserted gap shifts the numbering: controller index 2 is now the fixture's pack 1.
  EXPECT_TRUE(active(1));
}

TEST_F(WeaponPackTest, HoldingFire1LaunchesTheCurrentPackEveryFrame) {
  WeaponPackController* c = controller();
  c->CurrentWeapon = 1;
  auto* handle = engine.createObject("Controls")->addComponent<GunHanddle>();
  handle->weaponPackController = c;
  seconds(0.5);

  engine::input(engine).setButton("Fire1", true);
  frames(5);
  EXPECT_TRUE(handle->isShooting);
  // Five frames with two launchers firing once per frame make 10 rounds. The count must still be
  // 10 after the button is let go.
  EXPECT_EQ(shots(1), 10);
  EXPECT_EQ(shots(0) + shots(2), 0);

  engine::input(engine).setButton("Fire1", false);
  frames(2);
  EXPECT_FALSE(handle->isShooting);
  EXPECT_EQ(shots(1), 10);
}

TEST_F(WeaponPackTest, SingleWeaponTellsItsLauncherAndSwitchesOncePerPress) {
  auto* single = engine.createObject("Gun")->addComponent<WeaponController>();
  single->WeaponLists = {launcher("A"), launcher("B")};
  // Sits on the first launcher's object, because that is where the fire messages are sent.
  auto* log = single->WeaponLists[0]->object().addComponent<FireLog>();
  auto* handle = engine.createObject("Controls")->addComponent<GunHanddle>();
  handle->weapon = single;
  frames(1);
  EXPECT_TRUE(single->WeaponLists[0]->OnActive);
  EXPECT_FALSE(single->WeaponLists[1]->OnActive);

  engine::input(engine).setButton("Fire1", true);
  frames(3);
  engine::input(engine).setButton("Fire1", false);
  frames(3);
  // The button was down for three frames and up for three, yet each message came once: they mark
  // the change, not the state.
  EXPECT_EQ(log->started, 1);
  EXPECT_EQ(log->stopped, 1);

  engine::input(engine).setButton("Fire2", true);
  frames(5);
  EXPECT_EQ(single->CurrentWeapon, 1);
  EXPECT_FALSE(single->WeaponLists[0]->OnActive);
  EXPECT_TRUE(single->WeaponLists[1]->OnActive);
}

TEST_F(WeaponPackTest, HideWeaponSwitchesRenderersOfItAndItsActiveDescendants) {
  WeaponPackController* c = controller();
  engine::SceneObject* gun = engine.createObject("Gun");
  auto* body = gun->addComponent<engine::MeshRenderer>();
  auto* barrel =
      engine.createObject("Barrel", &gun->transform())->addComponent<engine::MeshRenderer>();
  engine::SceneObject* spare = engine.createObject("Spare", &gun->transform());
  auto* spareLook = spare->addComponent<engine::MeshRenderer>();
  spare->setActive(false);

  // The flag is the enabled state wanted for the renderers, so false hides and true shows.
  c->HideWeapon(*gun, false);
  EXPECT_FALSE(body->enabled());
  EXPECT_FALSE(barrel->enabled());
  // The inactive child is passed over, so its renderer keeps the state it had.
  EXPECT_TRUE(spareLook->enabled());
  c->HideWeapon(*gun, true);
  EXPECT_TRUE(body->enabled());
  EXPECT_TRUE(barrel->enabled());
}

}  // namespace
