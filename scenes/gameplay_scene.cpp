// The gameplay scene: one level per load.

#include <fmt/core.h>

#include "camera_hud/camera_controller.h"
#include "camera_hud/minimap.h"
#include "camera_hud/small_ui.h"
#include "combat/damage_manager.h"
#include "combat/level_props.h"
#include "combat/ship_controller.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/camera/camera.h"
#include "engine/camera/target_image.h"
#include "engine/render/renderer_model.h"
#include "framework/relays/event_relays.h"
#include "gameflow/game_controller.h"
#include "gameflow/level_data.h"
#include "gameflow/level_feedback.h"
#include "platform/ads/ad_components.h"
#include "platform/virtual_input.h"
#include "scenes/common.h"
#include "scenes/game_scenes.h"
#include "scenes/level_content.h"
#include "scenes/menu_feedback.h"
#include "scenes/throttle_input.h"
#include "scenes/weapon_buttons.h"
#include "services/ad_placements.h"
#include "services/analytics_listener.h"
#include "services/icon_ads.h"
#include "services/watch_video_ad_handler.h"

namespace scenes {

using engine::SceneObject;

namespace {

// Shown in two places, the first level's help under the orders and the pause panel, so a change
// has to fit both boxes.
constexpr const char* kControlsHelp =
    "Steer: A / D or the arrows, or drag on the left of the screen\n"
    "Throttle: W / S, or the slider on the right\n"
    "Weapon pack: Space or FIRE   Next pack: F or the pack button\n"
    "Camera: C   Pause: Esc   Full screen: F11   Screenshot: F12";

// Makes the screen-wide panel with its titled box for pause, victory and defeat. The box must stay
// the panel's first child, because callers fetch it again with child(0) to put their buttons on
// it.
SceneObject* endPanel(UiKit& ui, SceneObject* canvas, const std::string& name,
                      const std::string& title, engine::Color titleColor) {
  SceneObject* panel = ui.fullPanel(canvas, name);
  SceneObject* box = ui.panel(panel, "Box", Place::centre({0, 0}, {640, 420}));
  ui.label(box, "Title", title, Place::at({0.5f, 1}, {0, -60}, {600, 80}), 54, titleColor);
  return panel;
}

// The hit flash, the low-health warning, the defeat's reason, the end
// sounds, the orders' time limit and the first level's controls help.
void addLevelFeedback(engine::Engine& engine, UiKit& ui, SceneObject* canvas,
                      SceneObject* gameplayPanel, SceneObject* descriptionPanel,
                      SceneObject* descriptionBox, SceneObject* completePanel,
                      SceneObject* failedPanel) {
  // Everything created below is handed to this component through its fields. The panels passed in
  // must be finished, since the code reaches into the failed panel's box.
  auto* feedback = canvas->addComponent<LevelFeedback>();
  // Starts with alpha 0, so it is invisible until its colour is changed. Being created after the
  // panels, it would lie on top of them, which is why its sibling index is moved below.
  auto* flash =
      ui.fullPanel(canvas, "HitFlash", {0.9f, 0.05f, 0.05f, 0})->getComponent<engine::Image>();
  // The image covers the whole screen and would otherwise swallow the taps meant for the controls
  // under it.
  flash->raycastTarget = false;
  // Drawn over the game but under every panel.
  flash->transform().setSiblingIndex(gameplayPanel->transform().siblingIndex() + 1);
  feedback->hitFlash = flash;
  engine::Text* low = ui.label(gameplayPanel, "LowHealth", "LOW HEALTH!",
                               Place::at({0.5f, 1}, {0, -92}, {420, 44}), 34, palette::kBad);
  // The scene object is hidden, not just the text component; the feedback component keeps the
  // reference to show it again.
  low->object().setActive(false);
  feedback->lowHealthText = low;

  feedback->ordersNote = ui.label(descriptionBox, "Note", "", Place::centre({0, -45}, {660, 36}),
                                  22, palette::kAccent);
  SceneObject* help =
      ui.panel(descriptionPanel, "ControlsHelp", Place::centre({0, -252}, {720, 106}));
  ui.label(help, "Text", kControlsHelp, Place::centre({0, 0}, {690, 96}), 18);
  feedback->controlsHelp = help;

  // The first child is the box that endPanel made.
  SceneObject* failedBox = &failedPanel->transform().child(0)->object();
  feedback->defeatReason = ui.label(failedBox, "Reason", "", Place::centre({0, 70}, {600, 44}), 30);
  feedback->completePanel = completePanel;
  feedback->failedPanel = failedPanel;

  SceneObject* sounds = engine.createObject("EndSounds");
  // The name does double duty: it picks the clip and, below, the field that receives the source.
  // It is compared as a std::string because comparing two char pointers would compare addresses.
  for (const char* name : {"victory", "defeat"}) {
    auto* source =
        engine.createObject(name, &sounds->transform())->addComponent<engine::AudioSource>();
    source->clip = engine::AudioClip::make(name, 1.8f);
    (std::string(name) == "victory" ? feedback->victorySound : feedback->defeatSound) = source;
  }
}

// --- the minimap: a camera high over the player's ship drawing into a texture
// that the round panel at the top left shows, with an icon per marked object.

constexpr const char* kMiniMapTexture = "minimap";
constexpr float kMiniMapSide = 200;
constexpr float kMiniMapIcon = 18;
// These are positions in the `kinds` table of addMiniMap and are stored in the markers as
// pointerIndex, so a new icon must be added in both places and in the same order.
constexpr int kPlayerIcon = 0, kEnemyIcon = 1, kPropIcon = 2;
static_assert(kCheckPointIcon == 3, "the minimap's icon templates are in this order");

// Builds three layers under one root, the round picture, the icons over it and the hidden
// templates, then the camera that draws the picture. The MiniMap component sits on the camera's
// object and is given the rectangles it needs.
MiniMap* addMiniMap(engine::Engine& engine, UiKit& ui, SceneObject* gameplayPanel) {
  // Anchored to the top left corner with the pivot in the middle: 130 to the right and 240 down
  // puts the 200-unit square 30 to 230 from the left edge and 140 to 340 below the top.
  const Place where{{0, 1}, {130, -240}, {kMiniMapSide, kMiniMapSide}, {0.5f, 0.5f}};
  SceneObject* root = engine.createObject("MiniMap", &gameplayPanel->transform());
  // The root, the icon holder and the template holder are created without the UI kit, so their
  // layer and rectangle are set by hand, with the same layer for the three.
  root->setLayer(5);
  auto* rootRect = root->addComponent<engine::UiRect>();
  rootRect->anchorMin = rootRect->anchorMax = where.anchor;
  rootRect->anchoredPosition = where.position;
  rootRect->size = where.size;
  rootRect->pivot = where.pivot;

  const Place full = Place::centre({0, 0}, {kMiniMapSide, kMiniMapSide});
  // The panel's own colour is fully transparent; what is seen comes from the TargetImage added to
  // it.
  SceneObject* picture = ui.panel(root, "MapPicture", full, {0, 0, 0, 0});
  picture->getComponent<engine::Image>()->raycastTarget = false;
  auto* view = picture->addComponent<engine::TargetImage>();
  // The picture and the camera are linked by this texture name alone, so both must use the same
  // constant.
  view->texture = kMiniMapTexture;
  view->round = true;
  // Created after the picture so that the icons are drawn over it, and of the same size so that
  // both share one set of coordinates.
  SceneObject* icons = engine.createObject("MapIcons", &root->transform());
  icons->setLayer(5);
  auto* iconsRect = icons->addComponent<engine::UiRect>();
  iconsRect->size = {kMiniMapSide, kMiniMapSide};

  // Icon templates, kept hidden; the minimap copies them under the icons.
  SceneObject* templates = engine.createObject("MapIconTemplates", &root->transform());
  templates->setLayer(5);
  templates->addComponent<engine::UiRect>();
  // The order of the rows gives the icon numbers: player 0, enemy 1, prop 2, checkpoint 3. Sizes
  // derive from kMiniMapIcon = 18, which makes the player's arrow 12 and the prop's dot 14.
  const struct {
    const char* name;
    const char* sprite;
    engine::Color color;
    float size;
  } kinds[] = {{"PlayerIcon", "arrow-up", {0.55f, 0.8f, 1, 0.75f}, kMiniMapIcon - 6},
               {"EnemyIcon", "enemy-dot", {0.95f, 0.25f, 0.2f, 1}, kMiniMapIcon},
               {"PropIcon", "prop-dot", {0.98f, 0.8f, 0.25f, 1}, kMiniMapIcon - 4},
               {"CheckPointIcon", "ring", {0.3f, 1, 0.45f, 1}, kMiniMapIcon}};
  std::vector<engine::Ref<engine::UiRect>> pointers;
  for (const auto& kind : kinds) {
    engine::Image* icon = ui.image(templates, kind.name, kind.sprite,
                                   Place::centre({0, 0}, {kind.size, kind.size}), kind.color);
    // Icons are for looking at; a tap on one passes through to what lies below.
    icon->raycastTarget = false;
    // Appended in table order, so that a marker's pointerIndex finds its template here.
    pointers.emplace_back(icon->object().getComponent<engine::UiRect>());
  }
  // Switching off the holder hides the four templates together.
  templates->setActive(false);

  SceneObject* mapCamera = engine.createObject("MiniMapCamera");
  auto* camera = mapCamera->addComponent<engine::Camera>();
  // From 110 units up, a 60 degree view reaches 110 * tan(30°), or about 64 units, each way.
  // Changing the angle or the height changes how much sea the map shows.
  camera->fieldOfView = 60;
  camera->depth = -1;
  camera->farClipPlane = 600;
  // A square target suits the square panel: another shape would stretch the picture.
  camera->setTargetTexture(engine::RenderTarget{kMiniMapTexture, 256, 256});
  auto* map = mapCamera->addComponent<MiniMap>();
  map->MapPanel = iconsRect;
  map->m_Canvas = picture->getComponent<engine::UiRect>();
  map->pointers = std::move(pointers);
  // About 65 units of sea each way from the ship: near vessels show as
  // themselves, farther ones as icons on the rim.
  map->Hieght = 110;
  // 200 / 2 - 18 / 2 = 91, so an 18-unit icon on the rim ends exactly at the map's edge, 100 from
  // its centre.
  map->setBoundaryRadius(kMiniMapSide * 0.5f - kMiniMapIcon * 0.5f);
  return map;
}

// Hides a dead vessel's icon at once instead of when its wreck goes.
class MiniMapIconOnDeath : public engine::Component {
 public:
  // Answers true to "OnDead" even when the vessel has no marker, and false to other messages. The
  // marker is disabled rather than removed, so that onEnable can switch it back on.
  bool receiveMessage(std::string_view message, const engine::MessageArg&) override {
    if (message != "OnDead") return false;
    if (auto* marker = object().getComponent<MiniMapComponent>()) marker->setEnabled(false);
    return true;
  }

 protected:
  // A vessel back from the pool shows again.
  void onEnable() override {
    if (auto* marker = object().getComponent<MiniMapComponent>()) marker->setEnabled(true);
  }
};

void addMarker(SceneObject& object, int pointerIndex, bool isPlayer) {
  // An object keeps the first marker it got, so a second pass over the scene adds nothing.
  if (object.getComponent<MiniMapComponent>()) return;
  auto* marker = object.addComponent<MiniMapComponent>();
  marker->pointerIndex = pointerIndex;
  marker->isPlayer = isPlayer;
}

// Every ship of the store, every enemy (level content and templates alike,
// so copies made later carry one) and every moving prop.
void addMiniMapMarkers(engine::Engine& engine) {
  // Looks at the objects that exist now, so it has to run after the ships and levels are built.
  // The tests are exclusive and ordered: a ship tagged "Player" is settled first, then enemies,
  // then moving props, and an object gets at most one kind of marker.
  for (SceneObject* object : engine.allObjects()) {
    if (object->getComponent<ShipController>() && object->compareTag("Player")) {
      addMarker(*object, kPlayerIcon, true);
    } else if (object->getComponent<DamageManagerEnemy>()) {
      addMarker(*object, kEnemyIcon, false);
      // Checked separately from the marker, since addMarker may have returned early.
      if (!object->getComponent<MiniMapIconOnDeath>()) object->addComponent<MiniMapIconOnDeath>();
    } else if (object->getComponent<WaypointRider>()) {
      addMarker(*object, kPropIcon, false);
    }
  }
}

// --- small behaviours of the gameplay screen

constexpr const char* kHoldHelp =
    "Steer: A / D, or drag on the left\n"
    "Throttle: W / S, or the slider on the right\n"
    "Your turrets aim and fire by themselves\n"
    "Camera: C     Pause: Esc";

// Adds the help button and the view button's picture, then fits the ships with offsets for the
// on-board view. It needs the ships to exist, because it searches the scene for them.
void addGameplayUiBehaviours(engine::Engine& engine, UiKit& ui, SceneObject* gameplayPanel,
                             engine::Button* switchView) {
  // "?" shows the controls while it is held: the help is there when wanted
  // and never over the sea otherwise.
  engine::Button* help =
      ui.button(gameplayPanel, "HoldForHelp", "?", Place::at({1, 1}, {-250, -30}, {80, 80}),
                palette::kButtonQuiet, 40);
  // A child of the button, with its top right corner 12 units below the button's bottom right one,
  // so it hangs under the button and extends to the left.
  SceneObject* card = ui.panel(&help->object(), "HelpCard",
                               Place{{1, 0}, {0, -12}, {520, 170}, {1, 1}}, palette::kBackdrop);
  ui.label(card, "Text", kHoldHelp, Place::centre({0, 0}, {500, 150}), 22);
  // The card takes no pointer input, so that it does not get between the finger and the button or
  // the controls below.
  card->getComponent<engine::Image>()->raycastTarget = false;
  help->object().addComponent<ButtonPress>()->setObj(card);

  // The view button's picture follows the view: chase camera, then on board.
  if (engine::Text* caption =
          switchView->object().transform().child(0)->object().getComponent<engine::Text>()) {
    // The caption, found as the button's first child, is made smaller and moved down to make room
    // for the picture.
    caption->fontSize = 16;
    auto* rect = caption->object().getComponent<engine::UiRect>();
    rect->anchoredPosition = {0, -24};
    rect->size = {110, 26};
  }
  // 36 units high and centred 10 above the middle, the icon spans -8 to 28 of the button's -40 to
  // 40 and leaves the lower part to the caption.
  engine::Image* viewIcon = ui.image(&switchView->object(), "ViewIcon", "view-up",
                                     Place::centre({0, 10}, {36, 36}), palette::kTextDark);
  // The icon lies on the button, so it must let taps through to it.
  viewIcon->raycastTarget = false;
  auto* cycle = switchView->object().addComponent<SwitchImage>();
  cycle->baseImage = viewIcon;
  // The first entry is the picture the icon starts with, and the order has to match the order in
  // which the views change.
  cycle->spritesOptions = {"view-up", "aim-crosshair"};
  // This binding changes the picture; the view itself is changed by SwitchControls, bound to the
  // same button in buildGamePlayScene. Both must react to the same clicks to stay in step.
  onClick(switchView, call(cycle, &SwitchImage::Switch));

  // The on-board view's offsets, and the empty holders scenes carry.
  for (SceneObject* object : engine.allObjects()) {
    auto* ship = object->getComponent<ShipController>();
    // Ships without an on-board mount are passed over, as are mounts that already have their
    // offsets. The null tests come first because the last one goes through FPSMain.
    if (!ship || !ship->FPSMain || ship->FPSMain->getComponent<CamAndWeapAnims>()) continue;
    auto* offsets = ship->FPSMain->addComponent<CamAndWeapAnims>();
    offsets->camPosAnim = {0, 0.05f, 0};
    offsets->weapPosAnim = {0, -0.1f, 0.2f};
  }
  gameplayPanel->addComponent<AnimHandler>();
  gameplayPanel->addComponent<CPAnim>();
}

// --- ad placements of the gameplay scene: a rectangle banner beside the
// pause and end panels' boxes, and the icon ad while playing.

void addGameplayAdPlacements(engine::Engine& engine, SceneObject* gameplayPanel,
                             SceneObject* pausePanel, SceneObject* completePanel,
                             SceneObject* failedPanel) {
  constexpr int kRectBottomRight = 3, kRectBottomLeft = 4;
  // The pause panel gets its banner at the bottom right, the two end panels at the bottom left.
  const std::pair<SceneObject*, int> banners[] = {{pausePanel, kRectBottomRight},
                                                  {completePanel, kRectBottomLeft},
                                                  {failedPanel, kRectBottomLeft}};
  for (auto [panel, index] : banners) {
    panel->addComponent<RectangularBanner>()->sceneIndex = index;
    panel->addComponent<RectBanner>();
  }
  // The pause panel alone also gets the interstitial call.
  pausePanel->addComponent<CallInterstitial>()->index = services::placements::kPause;

  // A child of the gameplay panel, so the icon ad is hidden along with it.
  SceneObject* iconHolder = engine.createObject("LevelIconAd", &gameplayPanel->transform());
  auto* icon = iconHolder->addComponent<platform::IconAdElement>();
  icon->placementIndex = 1;
  gameplayPanel->addComponent<LevelAdHandler>()->iconAdHandler = icon;
}

}  // namespace

// Works from the bottom up: world and camera, controllers, panels, ships and levels, and last the
// button wiring. The order matters in several places, since later steps search the scene for
// objects or take references made by earlier ones.
void buildGamePlayScene(engine::Engine& engine, const gameflow::GameContent& content) {
  // Here, unlike in the consent scene, the music starts by itself.
  addSound(engine, true);
  addWater(engine);
  SceneObject* camera = addCamera(engine, {0, 12, -25}, {0, 0, 0});
  auto* cameraController = camera->addComponent<CameraController>();
  // The ships are 20 to 30 units long: trail far enough to see the hull.
  cameraController->smoothFollowSettings.distance = 36;
  // The same follow distance of 36 is used for the orbit below, so both camera modes start equally
  // far from the ship.
  cameraController->smoothFollowSettings.height = 14;
  // The orbit stays outside the longest hull (half of 30 from its centre)
  // and above the waves.
  CameraOrbitSettings& orbit = cameraController->orbitSettings;
  orbit.distance = 36;
  orbit.minDistance = 22;
  orbit.maxDistance = 90;
  // At the nearest distance of 22 and the lowest angle of 8 degrees the camera is still 22 *
  // sin(8°), about 3 units, above the point it circles.
  orbit.minVerticalAngle = 8;
  orbit.maxVerticalAngle = 80;

  UiKit ui(engine);
  SceneObject* canvas = ui.canvas("Canvas");
  SceneObject* controllers = engine.createObject("GameControllers");
  auto* ads = controllers->addComponent<AdsListener>();
  auto* analytics = controllers->addComponent<AnalyticsListener>();
  auto* game = controllers->addComponent<GameController>();
  auto* throttleKeys = controllers->addComponent<ThrottleInput>();
  controllers->addComponent<FocusWhileFrozen>();
  // A reference to the controller's own member, not a copy: what is set on `level` below is set in
  // the game controller.
  LevelController& level = game->levelController;
  level.playerCam = cameraController;

  // --- the in-level screen
  SceneObject* gameplayPanel = ui.fullPanel(canvas, "GamePlayPanel", {0, 0, 0, 0});
  // The panel fills the screen only to hold its children, so it must not catch taps beside them.
  gameplayPanel->getComponent<engine::Image>()->raycastTarget = false;
  level.TimerText = ui.label(gameplayPanel, "Timer", "", Place::at({0.5f, 1}, {0, -30}, {300, 56}),
                             44, palette::kAccent);
  level.levelDiscriptionText2 =
      ui.label(gameplayPanel, "Kills", "", Place::at({0, 1}, {30, -75}, {420, 50}), 30,
               palette::kText, engine::TextAlignment::MiddleLeft);
  engine::Button* pause = ui.button(gameplayPanel, "Pause", "II",
                                    Place::at({1, 1}, {-30, -30}, {80, 80}), palette::kButtonQuiet,
                                    34);
  // The top right row is spaced by hand: pause takes 30 to 110 from the right edge, this button
  // 130 to 240, and the help button, added later, 250 to 330.
  engine::Button* switchView = ui.button(gameplayPanel, "SwitchView", "VIEW",
                                         Place::at({1, 1}, {-130, -30}, {110, 80}),
                                         palette::kButtonQuiet, 24);

  // Groups the stick and the lever under one object, which the game controller receives as
  // shipControls and can switch as a whole.
  SceneObject* shipControls = ui.fullPanel(gameplayPanel, "ShipControls", {0, 0, 0, 0});
  shipControls->getComponent<engine::Image>()->raycastTarget = false;
  engine::Image* stickArea = ui.image(shipControls, "Joystick", "joystick",
                                      Place::at({0, 0}, {40, 40}, {260, 260}), {1, 1, 1, 0.25f});
  auto* stick = stickArea->object().addComponent<platform::VirtualJoystick>();
  stick->horizontalAxis = "Horizontal";
  stick->verticalAxis = "";
  // The area is 260 wide, 130 to each side of its centre, so a radius of 110 keeps the stick's
  // travel inside the picture.
  stick->radius = 110;
  engine::Image* throttleArea = ui.image(shipControls, "Throttle", "throttle",
                                         Place::at({1, 0}, {-40, 40}, {110, 300}), {1, 1, 1, 0.25f});
  auto* throttle = throttleArea->object().addComponent<platform::VirtualThrottle>();
  // Astern the lever goes half as far as ahead.
  throttle->minValue = -0.5f;
  throttle->maxValue = 1;
  // The callback holds a Ref and tests it, so a lever that outlives the game controller does no
  // harm.
  throttle->onValueChanged().add([game = engine::Ref<GameController>(game)](float value) {
    if (game) game->VerticalValue(value);
  });
  // The key handler works on the on-screen lever, so keys and touch share one throttle value.
  throttleKeys->lever = throttle;
  game->shipControls = shipControls;

  // --- description, pause, complete, failed, loading
  SceneObject* description = ui.fullPanel(canvas, "LevelDescriptionPanel");
  SceneObject* descriptionBox = ui.panel(description, "Box", Place::centre({0, 0}, {720, 380}));
  ui.label(descriptionBox, "Title", "ORDERS", Place::at({0.5f, 1}, {0, -50}, {600, 60}), 46,
           palette::kAccent);
  level.levelDiscriptionText =
      ui.label(descriptionBox, "Objective", "", Place::centre({0, 25}, {660, 100}), 30);
  engine::Button* ok = ui.button(descriptionBox, "OK", "SET SAIL",
                                 Place::at({0.5f, 0}, {0, 40}, {280, 80}), palette::kGood);

  SceneObject* pausePanel = endPanel(ui, canvas, "PausePanel", "PAUSED", palette::kAccent);
  // endPanel returns the full-screen panel; the buttons go on its first child, the box, so that
  // their offsets count from the box's centre. The victory and defeat panels below do the same.
  SceneObject* pauseBox = &pausePanel->transform().child(0)->object();
  ui.label(pauseBox, "Controls", kControlsHelp, Place::centre({0, 22}, {600, 90}), 17);
  engine::Button* resume =
      ui.button(pauseBox, "Resume", "RESUME", Place::centre({0, -62}, {260, 64}), palette::kGood);
  engine::Button* pauseHome = ui.button(pauseBox, "Home", "MENU",
                                        Place::centre({-150, -150}, {240, 64}),
                                        palette::kButtonQuiet);
  engine::Button* pauseRestart = ui.button(pauseBox, "Restart", "RESTART",
                                           Place::centre({150, -150}, {240, 64}),
                                           palette::kButtonQuiet);
  pausePanel->setActive(false);

  SceneObject* completePanel =
      endPanel(ui, canvas, "LevelCompletePanel", "VICTORY", palette::kGood);
  SceneObject* completeBox = &completePanel->transform().child(0)->object();
  ui.label(completeBox, "RewardLabel", "Reward", Place::centre({0, 50}, {400, 40}), 28);
  game->levelCompleteRewardtext = ui.label(completeBox, "Reward", "",
                                           Place::centre({0, 0}, {400, 60}), 48, palette::kAccent);
  engine::Button* next =
      ui.button(completeBox, "Next", "NEXT", Place::centre({0, -90}, {260, 70}), palette::kGood);
  engine::Button* completeHome = ui.button(completeBox, "Home", "MENU",
                                           Place::centre({-150, -170}, {240, 60}),
                                           palette::kButtonQuiet);
  engine::Button* completeRestart = ui.button(completeBox, "Restart", "RESTART",
                                              Place::centre({150, -170}, {240, 60}),
                                              palette::kButtonQuiet);
  // Tied to the panel being enabled, so the ad listener hears of the victory whenever the panel is
  // shown, whoever shows it. The defeat panel reports in the same way.
  completePanel->addComponent<OnEnableOnDisable>()->onEnable.add(
      call(ads, &AdsListener::LevelComplete));
  completePanel->setActive(false);

  SceneObject* failedPanel = endPanel(ui, canvas, "LevelFailedPanel", "DEFEAT", palette::kBad);
  SceneObject* failedBox = &failedPanel->transform().child(0)->object();
  engine::Button* failedRestart = ui.button(failedBox, "Restart", "TRY AGAIN",
                                            Place::centre({0, -20}, {280, 76}), palette::kGood);
  engine::Button* failedHome =
      ui.button(failedBox, "Home", "MENU", Place::centre({0, -120}, {240, 64}),
                palette::kButtonQuiet);
  failedPanel->addComponent<OnEnableOnDisable>()->onEnable.add(
      call(ads, &AdsListener::LevelFailed));
  failedPanel->setActive(false);

  SceneObject* loadingPanel = ui.fullPanel(canvas, "LoadingPanel", {0.01f, 0.03f, 0.06f, 1});
  ui.label(loadingPanel, "Text", "LOADING...", Place::centre({0, 0}, {600, 80}), 48,
           palette::kAccent);
  loadingPanel->setActive(false);

  // The video panel is not in this list because addVideoPanel makes it modal itself; listing it
  // would add a second Modal.
  for (SceneObject* panel : {description, pausePanel, completePanel, failedPanel, loadingPanel})
    modal(panel);

  // The controller shows and hides the panels through these references, so each must point to the
  // full-screen panel, not to its box.
  game->GamePlayPanel = gameplayPanel;
  game->PausePanel = pausePanel;
  game->levelDescriptionPanel = description;
  game->levelCompletePanel = completePanel;
  game->levelFailedPanel = failedPanel;
  game->loadingPanel = loadingPanel;
  game->videoADHandler = addVideoPanel(ui, canvas);
  // Comes after the end panels and the description box, which it extends with texts of its own.
  addLevelFeedback(engine, ui, canvas, gameplayPanel, description, descriptionBox, completePanel,
                   failedPanel);

  // --- the ships and the levels
  level.setStoreSelector(buildPlayerShips(engine, content));
  std::vector<engine::Ref<MultiTask>> levels = buildLevels(engine, content);
  // Must come before setLevels: the courses are built from `levels`, and the move in the next line
  // gives that list away.
  level.setCheckPoints(buildCheckPointCourses(engine, content, levels));
  level.setLevels(std::move(levels));
  addMiniMap(engine, ui, gameplayPanel);
  // The markers and the on-board offsets below are put on objects found by a search, so both calls
  // have to stay after the ships and levels.
  addMiniMapMarkers(engine);
  addGameplayUiBehaviours(engine, ui, gameplayPanel, switchView);
  addGameplayAdPlacements(engine, gameplayPanel, pausePanel, completePanel, failedPanel);
  // Given the gameplay panel as parent and the controller, so the weapon buttons share the
  // visibility of the other in-level controls.
  buildWeaponButtons(ui, gameplayPanel, game);

  // --- wiring
  onClick(pause, call(game, &GameController::OnClickPause), call(ads, &AdsListener::Pause));
  onClick(switchView, call(game, &GameController::SwitchControls));
  onClick(ok, call(game, &GameController::OnClickOK));
  // The listener is named ahead of the game's action here and on the Menu, Restart and Next
  // buttons below, so that the click is reported before the game acts on it.
  onClick(resume, call(analytics, &AnalyticsListener::PauseResume_BtnClick),
          call(game, &GameController::OnClickResume));
  onClick(pauseHome, call(analytics, &AnalyticsListener::PauseMainMenu_BtnClick),
          call(game, &GameController::OnClickHome));
  onClick(pauseRestart, call(analytics, &AnalyticsListener::PauseRestart_BtnClick),
          call(game, &GameController::OnClickRestart));
  // Next exists on the victory panel alone; after a defeat the choices are to try again or go to
  // the menu.
  onClick(next, call(analytics, &AnalyticsListener::LevelCompleteNext_BtnClick),
          call(game, &GameController::OnClickNext));
  onClick(completeHome, call(analytics, &AnalyticsListener::LevelCompleteMainMenu_BtnClick),
          call(game, &GameController::OnClickHome));
  onClick(completeRestart, call(analytics, &AnalyticsListener::LevelCompleteRestart_BtnClick),
          call(game, &GameController::OnClickRestart));
  onClick(failedHome, call(analytics, &AnalyticsListener::LevelFailedMainMenu_BtnClick),
          call(game, &GameController::OnClickHome));
  // "TRY AGAIN" runs the same restart as the pause and victory panels and differs just in the
  // analytics event.
  onClick(failedRestart, call(analytics, &AnalyticsListener::LevelFailedRestart_BtnClick),
          call(game, &GameController::OnClickRestart));
}

}  // namespace scenes
