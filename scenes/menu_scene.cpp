// The menu scene: main menu, settings, level selection, store, quit dialog,
// daily reward.

#include "camera_hud/small_ui.h"
#include "combat/templates.h"
#include "engine/render/renderer_model.h"
#include "engine/ui/modal.h"
#include "engine/ui/scrollbar.h"
#include "framework/relays/event_relays.h"
#include "gameflow/level_selection.h"
#include "menus/menu_manager.h"
#include "menus/store_manager.h"
#include "platform/ads/ad_components.h"
#include "scenes/common.h"
#include "scenes/control_settings.h"
#include "scenes/game_scenes.h"
#include "scenes/menu_feedback.h"
#include "services/ad_placements.h"
#include "services/analytics_listener.h"
#include "services/daily_reward_new.h"
#include "services/icon_ads.h"
#include "services/watch_video_ad_handler.h"

namespace scenes {

using engine::SceneObject;
using engine::Vector2;

namespace {

// A labelled stat bar of the store; returns the fill.
engine::Image* statBar(UiKit& ui, SceneObject* parent, const std::string& name, float y) {
  ui.label(parent, name + "Label", name, Place::at({0, 1}, {30, y}, {140, 34}), 22, palette::kText,
           engine::TextAlignment::MiddleLeft);
  ui.image(parent, name + "Back", "bar", Place::at({0, 1}, {170, y}, {300, 22}),
           {0.1f, 0.1f, 0.15f, 1});
  // Takes the same place and size as the back, so the part that is not filled shows the dark bar
  // behind it.
  engine::Image* fill = ui.image(parent, name + "Bar", "bar", Place::at({0, 1}, {170, y}, {300, 22}),
                                 palette::kAccent);
  fill->fillMethod = engine::FillMethod::Horizontal;
  // Empty until the StoreManager, which gets the returned image, sets a ship's value.
  fill->setFillAmount(0);
  return fill;
}

// The ship on show in the store: a hull, a superstructure and turrets.
SceneObject* shipModel(engine::Engine& engine, SceneObject* display, const std::string& name,
                       float length, engine::Color color) {
  SceneObject* model = engine.createObject(name, &display->transform());
  auto* hull = model->addComponent<engine::MeshRenderer>();
  hull->mesh = engine::MeshKind::ShipHull;
  // Each part is a fraction of the length, so one number scales the whole model. A length of 8
  // gives a hull 2.4 wide, 1.2 high and 8 long.
  hull->size = {length * 0.3f, length * 0.15f, length};
  hull->color = color;
  SceneObject* top = engine.createObject("Superstructure", &model->transform());
  auto* bridge = top->addComponent<engine::MeshRenderer>();
  bridge->mesh = engine::MeshKind::Superstructure;
  bridge->size = {length * 0.18f, length * 0.2f, length * 0.25f};
  bridge->offset = {0, length * 0.15f, -length * 0.1f};
  // One turret ahead of the middle and one behind it: for a length of 8 they stand at z = 2.4 and
  // z = -2.8, both 0.96 up.
  for (float z : {length * 0.3f, -length * 0.35f}) {
    SceneObject* turret = engine.createObject("Turret", &model->transform());
    turret->transform().setLocalPosition({0, length * 0.12f, z});
    auto* mesh = turret->addComponent<engine::MeshRenderer>();
    mesh->mesh = engine::MeshKind::Turret;
    mesh->size = {length * 0.1f, length * 0.06f, length * 0.14f};
    mesh->color = {0.35f, 0.37f, 0.4f, 1};
  }
  return model;
}

// Relies on the button's first child carrying the caption's Text. A child put in front of it would
// break the lookup for the settings rows that use it.
engine::Text* captionOf(engine::Button* button) {
  return button->object().transform().child(0)->object().getComponent<engine::Text>();
}

// Graphics and controls, beside the sound switches on the settings screen.
void addControlSettings(UiKit& ui, SceneObject* settingPanel) {
  // Centred at 300 and 600 wide, so it covers 0 to 600 right of the screen's middle. The sound
  // box, centred at -330 and 540 wide, covers -600 to -60, which leaves a gap of 60 between the
  // two.
  SceneObject* box = ui.panel(settingPanel, "ControlsBox", Place::centre({300, 0}, {600, 620}));
  auto* settings = box->addComponent<ControlSettings>();
  ui.label(box, "Title", "GRAPHICS AND CONTROLS", Place::at({0.5f, 1}, {0, -40}, {560, 50}), 30,
           palette::kAccent);
  // The running top edge of the next row, counted down from the box's top. A row is 44 high and
  // the step is 52, so 8 stay free between rows: -95, -147, -199 and so on. The box height is
  // fixed, so more rows or key bindings need a taller box.
  float y = -95;
  // Places a label and a button at y, then moves y down, so the order of the calls is the order on
  // screen. It captures y by reference; a copy would stack the rows on one spot. The "..." is a
  // placeholder, and ControlSettings is given the caption's Text so it can write the real state.
  auto row = [&](const std::string& name, const std::string& caption) {
    ui.label(box, name + "Label", caption, Place::at({0, 1}, {30, y}, {300, 44}), 22,
             palette::kText, engine::TextAlignment::MiddleLeft);
    engine::Button* button = ui.button(box, name, "...", Place::at({1, 1}, {-30, y}, {200, 44}),
                                       palette::kButtonQuiet, 20);
    y -= 52;
    return button;
  };
  engine::Button* quality = row("Quality", "Graphics quality");
  settings->qualityText = captionOf(quality);
  onClick(quality, call(settings, &ControlSettings::ToggleQuality));
  engine::Button* frameTime = row("FrameTime", "Frame time");
  settings->frameTimeText = captionOf(frameTime);
  onClick(frameTime, call(settings, &ControlSettings::ToggleFrameTime));
  engine::Button* invert = row("InvertSteering", "Invert steering");
  settings->invertText = captionOf(invert);
  onClick(invert, call(settings, &ControlSettings::ToggleInvertSteering));
  // This setting needs two buttons and a value between them, so it cannot go through row() and has
  // to move y down itself afterwards.
  ui.label(box, "SensitivityLabel", "Camera sensitivity", Place::at({0, 1}, {30, y}, {300, 44}), 22,
           palette::kText, engine::TextAlignment::MiddleLeft);
  // The three parts share the column that a single button fills in the other rows. Counted from
  // the right edge, "+" covers 30 to 80, the value 82 to 172 and "-" 180 to 230, and a row button
  // covers 30 to 230.
  engine::Button* less =
      ui.button(box, "SensitivityDown", "-", Place::at({1, 1}, {-180, y}, {50, 44}),
                palette::kButtonQuiet, 24);
  settings->sensitivityText =
      ui.label(box, "Sensitivity", "", Place::at({1, 1}, {-82, y}, {90, 44}), 20, palette::kText);
  engine::Button* more = ui.button(box, "SensitivityUp", "+", Place::at({1, 1}, {-30, y}, {50, 44}),
                                   palette::kButtonQuiet, 24);
  // Both buttons use the same method, and the sign of the step gives the direction.
  onClick(less, call(settings, &ControlSettings::ChangeSensitivity, -25));
  onClick(more, call(settings, &ControlSettings::ChangeSensitivity, 25));
  y -= 52;
  // One row per binding, in the table's order. The action's number goes into the button's name,
  // the text slot and the click handler, so the three stay together even if the table is sorted
  // differently.
  for (const platform::KeyBinding& binding : platform::kKeyBindings) {
    const int action = static_cast<int>(binding.action);
    engine::Button* key = row("Key" + std::to_string(action), "Key: " + std::string(binding.label));
    // Indexed by the action and not by the position in the table, so keyTexts needs a slot for
    // each action that has a binding.
    settings->keyTexts[static_cast<size_t>(action)] = captionOf(key);
    onClick(key, call(settings, &ControlSettings::ListenForKey, action));
  }
}

// The wallet on the main menu and in the store, the switches' states, the
// store's badges, the chosen level, and the notes that confirm a claim, an
// unlock by video or a level unlocked.
struct MenuFeedbackParts {
  // buildMenuScene fills this struct by position. Many neighbouring fields share a type, so a
  // changed order here would still compile there and connect the wrong panels or buttons.
  SceneObject* canvas;
  SceneObject* menuPanel;
  SceneObject* storePanel;
  SceneObject* storeInfo;
  SceneObject* levelPanel;
  Orvik::StoreManager* store;
  engine::Button* buy;
  engine::Button* unlockByVideo;
  engine::Button* musicSwitch;
  engine::Button* soundSwitch;
  engine::Button* claim;
  std::vector<engine::Button*> levels;
  // Held by reference and read only while addMenuFeedback runs, so the content needs to outlive
  // that call and no longer.
  const std::vector<gameflow::ShipContent>& ships;
};

// Expects a finished menu: it reads the store's price label and the images of buttons that already
// exist. That is why buildMenuScene calls it last.
void addMenuFeedback(engine::Engine& engine, UiKit& ui, const MenuFeedbackParts& p) {
  SceneObject* toastPanel =
      ui.panel(p.canvas, "Toast", Place::centre({0, 250}, {560, 70}), {0.02f, 0.05f, 0.1f, 0.95f});
  // One toast serves the store view, the level unlock notice and the claim button, so a newer note
  // replaces the one on show.
  auto* toast = toastPanel->addComponent<Toast>();
  toast->message =
      ui.label(toastPanel, "Text", "", Place::centre({0, 0}, {540, 60}), 30, palette::kAccent);
  // Hidden once its parts are attached; Toast::Show turns the object on again.
  toastPanel->setActive(false);

  SceneObject* wallet = ui.panel(p.menuPanel, "Wallet", Place::at({0.5f, 1}, {0, -272}, {300, 48}),
                                 palette::kBackdrop);
  ui.image(wallet, "Coin", "coin", Place::at({0, 0.5f}, {12, 0}, {32, 32}), palette::kAccent);
  wallet->addComponent<WalletLabel>()->label =
      ui.label(wallet, "Cash", "", Place::at({0, 0.5f}, {54, 0}, {236, 44}), 28, palette::kAccent,
               engine::TextAlignment::MiddleLeft);

  // Sits left of the amount, which StoreManager writes into the "Wallet" label. That label covers
  // 30 to 230 from the right edge, and this caption ends at 240.
  ui.label(p.storePanel, "WalletCaption", "CASH", Place::at({1, 1}, {-240, -30}, {110, 50}), 34,
           palette::kAccent, engine::TextAlignment::MiddleRight);
  // The view gets an object of its own under the store panel, so it is enabled and updated along
  // with the panel.
  auto* view =
      engine.createObject("StoreView", &p.storePanel->transform())->addComponent<StoreView>();
  view->store = p.store;
  // Shares its place with the price label. StoreView shows the price for a ship that is not owned
  // and the badge for one that is, so the two do not overlap.
  view->status = ui.label(p.storeInfo, "Status", "", Place::at({0.5f, 1}, {0, -90}, {460, 40}), 28,
                          palette::kGood);
  // The object is passed, not the Text, because StoreView switches the whole label on and off and
  // leaves the wording to StoreManager.
  view->price = &p.store->_PriceText->object();
  view->buyImage = p.buy->object().getComponent<engine::Image>();
  view->buyColor = palette::kGood;
  view->unlockByVideo = &p.unlockByVideo->object();
  view->toast = toast;
  view->weaponsLabel = ui.label(p.storePanel, "Weapons", "", Place::at({0, 1}, {20, -334}, {500, 34}),
                                22, palette::kText, engine::TextAlignment::MiddleLeft);
  // Goes through the ships in the same order as the loop that fills StoreElements, so one index
  // fits both lists.
  for (const gameflow::ShipContent& ship : p.ships) {
    std::string line;
    for (const std::string& pack : ship.packs)
      line += (line.empty() ? "" : ", ") + std::string(combat::weaponPackName(pack));
    // No packs gives "Turrets only"; two packs named A and B give "Turrets and A, B".
    view->weapons.push_back(line.empty() ? "Turrets only" : "Turrets and " + line);
  }

  struct Switch {
    engine::Button* button;
    const char* onSprite;
  };
  // The two sprite names must match those in MenuManager's MusicSoundOnOff list. SpriteState
  // compares the strings, so a renamed sprite would leave the switch at "OFF" for good.
  for (const Switch& sw : {Switch{p.musicSwitch, "music-on"}, Switch{p.soundSwitch, "sound-on"}}) {
    auto* state = sw.button->object().addComponent<SpriteState>();
    state->image = sw.button->object().getComponent<engine::Image>();
    state->onSprite = sw.onSprite;
    state->onColor = palette::kGood;
    state->offColor = {0.45f, 0.47f, 0.5f, 1};
    // A label separate from the button's own caption, which was created empty.
    state->caption = ui.label(&sw.button->object(), "State", "", Place::centre({0, 0}, {110, 50}),
                              26, palette::kTextDark);
    state->onText = "ON";
    state->offText = "OFF";
  }
  // No caption is set, so only the colour changes; offColor keeps its default of white. The name
  // "level-selected" has to equal the one passed to Level::setUp.
  for (engine::Button* level : p.levels) {
    auto* state = level->object().addComponent<SpriteState>();
    state->image = level->object().getComponent<engine::Image>();
    state->onSprite = "level-selected";
    state->onColor = palette::kAccent;
  }
  p.levelPanel->addComponent<LevelUnlockNotice>()->toast = toast;
  // Added after the handlers that pay the reward and close its panel. The amount is plain text,
  // repeated on the reward panel, so both have to follow what DailyRewardClaim pays.
  onClick(p.claim, [toast = engine::Ref<Toast>(toast)] {
    if (toast) toast->Show("Daily reward claimed: +100 cash");
  });
}

// --- the level selection's row: the ten buttons in one row wider than the
// screen, scrolled by the scrollbar under it (0 shows level 1, 1 level 10).

constexpr float kLevelSpacing = 190, kLevelButton = 150, kRowMargin = 60;
// From the left edge of the first button to the right edge of the last: nine gaps of 190 plus one
// button of 150 make 1860 for ten levels.
constexpr float kRowWidth = kLevelSpacing * (LevelSelection::kLastLevel - 1) + kLevelButton;
// The part of the row visible at once: 1280 less a margin of 60 on both sides, which is 1160.
constexpr float kRowShown = 1280 - 2 * kRowMargin;

// Needs LevelsButtons to be filled already, since it replaces the anchors, positions and sizes
// given when the buttons were made.
void layOutLevelRow(UiKit& ui, SceneObject* levelPanel, LevelSelection& selection,
                    engine::Scrollbar& scroll) {
  // The buttons stay where they are in the hierarchy (scripts find them by
  // path); each one slides with the scroll value.
  std::vector<engine::Ref<engine::UiRect>> row;
  for (size_t i = 0; i < selection.LevelsButtons.size(); ++i) {
    Level* level = selection.LevelsButtons[i].get();
    if (!level) continue;
    auto* rect = level->object().getComponent<engine::UiRect>();
    // Anchored to the panel's left edge with the pivot in the button's middle, so x below is the
    // distance from that edge to the button's centre.
    rect->anchorMin = rect->anchorMax = {0, 0.5f};
    rect->pivot = {0.5f, 0.5f};
    // Level 1 stands at 60 + 75 = 135, level 2 at 325 and level 10 at 1845, which is beyond the
    // 1280 wide screen until the row is scrolled.
    rect->anchoredPosition = {
        kRowMargin + kLevelButton * 0.5f + kLevelSpacing * static_cast<float>(i), 10};
    rect->size = {kLevelButton, kLevelButton};
    row.emplace_back(rect);
  }

  // The scrollbar's own track takes the pointer, so it can be dragged.
  SceneObject* bar = &scroll.object();
  // The scrollbar's object came from createObject and not from UiKit, so its layer, rect and image
  // are set by hand here.
  bar->setLayer(5);
  auto* barRect = bar->addComponent<engine::UiRect>();
  barRect->anchorMin = barRect->anchorMax = barRect->pivot = {0.5f, 0};
  barRect->anchoredPosition = {0, 160};
  barRect->size = {720, 26};
  auto* track = bar->addComponent<engine::Image>();
  track->sprite = "bar";
  track->color = {0.08f, 0.12f, 0.2f, 0.9f};
  scroll.direction = engine::ScrollDirection::LeftToRight;
  // The handle covers the share of the row that is visible: 1160 / 1860, about 0.62 of the track.
  scroll.setSize(kRowShown / kRowWidth);
  // Copies the list of references into the handler, as the local vector is gone by the time the
  // bar moves. A button that no longer exists is skipped.
  scroll.onValueChanged().add([row](float value) {
    // At value 1 the shift is 1860 - 1160 = 700. Level 10 then stands at 1145 with its right edge
    // at 1220, just inside the margin. Each x is worked out from the index and not from the last
    // position, so rounding errors do not add up.
    const float shift = value * (kRowWidth - kRowShown);
    for (size_t i = 0; i < row.size(); ++i)
      if (engine::UiRect* r = row[i].get())
        r->anchoredPosition.x =
            kRowMargin + kLevelButton * 0.5f + kLevelSpacing * static_cast<float>(i) - shift;
  });
  ui.label(levelPanel, "ScrollHint", "drag to see every level",
           Place::at({0.5f, 0}, {0, 190}, {720, 30}), 18, {1, 1, 1, 0.6f});
}

// --- small behaviours of the menu: links in rich text, a hold-to-see card,
// a cycling picture.

void addMenuUiBehaviours(engine::Engine& engine, UiKit& ui, SceneObject* menuPanel,
                         SceneObject* storePanel, MenuManager& menu) {
  // The ids in the link tags are the keys of hyperLinkDetails below; a changed id has to be
  // changed in both places.
  engine::Text* links = ui.label(
      menuPanel, "Links",
      "<color=#9fd8ff><link=\"privacy\">Privacy policy</link></color>   <color=#ffd24d>|</color>   "
      "<color=#9fd8ff><link=\"developer\">More from the shipyard</link></color>",
      Place::at({0.5f, 1}, {0, -222}, {760, 40}), 22);
  auto* href = links->object().addComponent<HrefManager>();
  // Copies the addresses out of the menu now, so applySettings must have filled them before this
  // function is called.
  href->hyperLinkDetails = {{"privacy", menu.privacyPolicyUrl},
                            {"developer", menu.developerPageUrl}};

  // In the store, "i" shows how the stat bars read while it is held.
  engine::Button* info =
      ui.button(storePanel, "HoldForInfo", "i", Place::at({0, 1}, {530, -20}, {60, 60}),
                palette::kButtonQuiet, 30);
  // The last pair is the pivot. With the anchor at the button's bottom left and the pivot at the
  // card's top left, the card hangs 10 below the button.
  SceneObject* card = ui.panel(&info->object(), "InfoCard",
                               Place{{0, 0}, {0, -10}, {460, 120}, {0, 1}}, palette::kBackdrop);
  // The card must not catch the pointer, which has to stay on the button for as long as it is
  // held.
  card->getComponent<engine::Image>()->raycastTarget = false;
  ui.label(card, "Text",
           "Longer bars are better: more hit points and armour\n"
           "keep you afloat, speed and turning win the chase.",
           Place::centre({0, 0}, {440, 100}), 20);
  info->object().addComponent<ButtonPress>()->setObj(card);

  // The ensign over the title changes at a tap.
  engine::Button* ensign = ui.button(menuPanel, "Ensign", "",
                                     Place::at({0, 1}, {30, -30}, {80, 80}), palette::kButtonQuiet);
  engine::Image* flag = ui.image(&ensign->object(), "Flag", "star", Place::centre({0, 0}, {54, 54}),
                                 palette::kAccent);
  // The picture covers the middle of the button, so it has to let taps through to it.
  flag->raycastTarget = false;
  auto* cycle = ensign->object().addComponent<SwitchImage>();
  cycle->baseImage = flag;
  // Starts with "star", the sprite the flag already shows.
  cycle->spritesOptions = {"star", "heart", "coin", "crosshair"};
  onClick(ensign, call(cycle, &SwitchImage::Switch));
  (void)engine;
}

// --- ad placements of the menu: the icon ad on the main menu, the native ad
// in the store, a rectangle banner beside the settings and the second banner
// channel under the level selection.

// Panels are built active and the menu's first frame picks the one to show;
// a panel's ads wait for that, so nothing is asked of the SDK for panels the
// player never saw.
class AdsOnceShown : public engine::Component {
 public:
  engine::Ref<SceneObject> ads;

 protected:
  // Happens once. The holder stays switched on from then on, so later it is hidden and shown
  // simply by being a child of the panel.
  void onFirstFrame() override {
    if (ads) ads->setActive(true);
  }
};

// The panel's holder of ad components, off until the panel is first shown.
SceneObject* adsOf(engine::Engine& engine, SceneObject* panel) {
  SceneObject* holder = engine.createObject("Ads", &panel->transform());
  // Switched off before the caller adds ad components to it, so those can be configured before
  // they start.
  holder->setActive(false);
  // The starter sits on the panel and not on the holder, because an inactive holder would have no
  // first frame in which to wake itself.
  panel->addComponent<AdsOnceShown>()->ads = holder;
  return holder;
}

void addMenuAdPlacements(engine::Engine& engine, SceneObject* controllers, SceneObject* menuPanel,
                         SceneObject* settingPanel, SceneObject* levelPanel,
                         SceneObject* storePanel, Orvik::StoreManager& store) {
  auto* icons = controllers->addComponent<IconAdManager>();
  SceneObject* menuIcon = adsOf(engine, menuPanel);
  auto* menuElement = menuIcon->addComponent<platform::IconAdElement>();
  menuElement->placementIndex = 0;
  // The handler sits on the panel itself, while the ad element it refers to is on the holder that
  // wakes later.
  auto* iconHandler = menuPanel->addComponent<IconAdHandler>();
  iconHandler->adIconScript = menuElement;
  iconHandler->isMenu = true;

  SceneObject* native = adsOf(engine, storePanel);
  auto* nativeElement = native->addComponent<platform::IconAdElement>();
  nativeElement->placementIndex = 0;
  // Both elements use placement index 0; this flag is what sets the store's native ad apart from
  // the menu's icon ad.
  nativeElement->native = true;
  storePanel->addComponent<HandleNativeAd>()->iconAd = nativeElement;
  // The store manager and HandleNativeAd refer to the same element, so they act on one ad.
  store.iconAdHandler = nativeElement;
  // The manager is given the holder objects, not the elements on them.
  icons->objs = {menuIcon, native};

  constexpr int kRectTopLeft = 2, kBottomBanner = 1;
  SceneObject* settingAds = adsOf(engine, settingPanel);
  settingAds->addComponent<RectangularBanner>()->sceneIndex = kRectTopLeft;
  settingAds->addComponent<RectBanner>();

  SceneObject* levelAds = adsOf(engine, levelPanel);
  auto* smart = levelAds->addComponent<SmartBannerScript>();
  auto* relay = levelAds->addComponent<OnEnableOnDisable>();
  // The relay ties the banner to the holder: shown when the level panel brings the holder on,
  // hidden when it goes off, so the banner does not stay over other panels.
  relay->onEnable.add(call(smart, &SmartBannerScript::ShowSmartBanner, kBottomBanner));
  relay->onDisable.add(call(smart, &SmartBannerScript::HiddSmartBanner));
}

}  // namespace

// Builds the whole menu in one pass. The controllers come first, so that panels and buttons can be
// connected to them, then each panel with its widgets. After that come the references MenuManager
// needs, the helpers that work on finished panels, the click handlers and last the feedback parts.
// Several steps read what earlier ones wrote, so moving a block means checking which pointers it
// uses.
void buildMenuScene(engine::Engine& engine, const gameflow::GameContent& content) {
  addSound(engine, true);
  // Camera and water form the backdrop of the main menu and the store, whose full panels have a
  // fully transparent colour. The store's ships stand at the world's origin.
  addCamera(engine, {0, 7, -22}, {0, 1, 0});
  addWater(engine);

  UiKit ui(engine);
  SceneObject* canvas = ui.canvas("Canvas");
  // Kept outside the canvas, so the controllers go on running whichever panel is shown.
  SceneObject* controllers = engine.createObject("MenuControllers");
  auto* ads = controllers->addComponent<AdsListener>();
  auto* analytics = controllers->addComponent<AnalyticsListener>();
  auto* menu = controllers->addComponent<MenuManager>();
  // Has to come before addMenuUiBehaviours, which copies the link addresses out of the menu.
  gameflow::applySettings(content.settings, *menu);
  Orvik::WatchVideoAdHandler* video = nullptr;

  // --- main menu
  SceneObject* menuPanel = ui.fullPanel(canvas, "MenuPanel", {0, 0, 0, 0});
  SceneObject* banner = ui.panel(menuPanel, "TitleBanner", Place::at({0.5f, 1}, {0, -60}, {760, 150}),
                                 palette::kBackdrop);
  ui.label(banner, "Title", "BROADSIDE", Place::centre({0, 0}, {740, 130}), 84, palette::kAccent);
  engine::Button* play =
      ui.button(menuPanel, "Play", "PLAY", Place::at({0.5f, 0}, {0, 250}, {320, 90}),
                palette::kButton, 36);
  engine::Button* storeButton =
      ui.button(menuPanel, "Store", "STORE", Place::at({0.5f, 0}, {0, 150}, {280, 70}));
  engine::Button* settings = ui.button(menuPanel, "Settings", "SETTINGS",
                                       Place::at({0, 0}, {30, 30}, {220, 64}),
                                       palette::kButtonQuiet, 22);
  // The variable is called share, but the button reads PRIVACY. Its click goes to OnClickShare and
  // is reported as a privacy policy click.
  engine::Button* share = ui.button(menuPanel, "Privacy", "PRIVACY",
                                    Place::at({0, 0}, {270, 30}, {200, 64}),
                                    palette::kButtonQuiet, 22);
  engine::Button* moreGames = ui.button(menuPanel, "MoreGames", "MORE GAMES",
                                        Place::at({1, 0}, {-30, 30}, {240, 64}),
                                        palette::kButtonQuiet, 22);
  engine::Button* exitButton = ui.button(menuPanel, "Exit", "EXIT",
                                        Place::at({1, 1}, {-30, -30}, {160, 60}),
                                        palette::kButtonQuiet, 22);
  engine::Button* rateUs = ui.button(menuPanel, "RateUs", "RATE US",
                                     Place::at({1, 0}, {-290, 30}, {200, 64}),
                                     palette::kButtonQuiet, 22);

  // --- settings
  SceneObject* settingPanel = ui.fullPanel(canvas, "SettingPanel");
  SceneObject* settingBox = ui.panel(settingPanel, "Box", Place::centre({-330, 0}, {540, 360}));
  ui.label(settingBox, "Title", "SETTINGS", Place::at({0.5f, 1}, {0, -45}, {500, 60}), 40,
           palette::kAccent);
  ui.label(settingBox, "MusicLabel", "Music", Place::centre({-110, 40}, {200, 50}), 30);
  ui.label(settingBox, "SoundLabel", "Sound", Place::centre({-110, -40}, {200, 50}), 30);
  // Both switches start without a caption and in plain white; addMenuFeedback adds the "ON" or
  // "OFF" label and the colour.
  engine::Button* musicSwitch = ui.button(settingBox, "MusicSwitch", "",
                                          Place::centre({110, 40}, {120, 60}), engine::Color::white());
  engine::Button* soundSwitch = ui.button(settingBox, "SoundSwitch", "",
                                          Place::centre({110, -40}, {120, 60}), engine::Color::white());
  // MenuManager gets the images of the buttons themselves. SpriteState later reads the sprite of
  // these same images to tell on from off.
  menu->Musicbtn = musicSwitch->object().getComponent<engine::Image>();
  menu->Soundbtn = soundSwitch->object().getComponent<engine::Image>();
  menu->MusicSoundOnOff = {"music-on", "music-off", "sound-on", "sound-off"};
  engine::Button* settingBack = ui.button(settingBox, "Back", "BACK",
                                          Place::at({0.5f, 0}, {0, 30}, {200, 64}),
                                          palette::kButtonQuiet);
  addControlSettings(ui, settingPanel);

  // --- level selection
  SceneObject* levelPanel = ui.fullPanel(canvas, "LevelSelectionPanel");
  ui.label(levelPanel, "Title", "CHOOSE A LEVEL", Place::at({0.5f, 1}, {0, -60}, {800, 70}), 46,
           palette::kAccent);
  auto* selection = levelPanel->addComponent<LevelSelection>();
  std::vector<engine::Button*> levelButtons;
  // Levels count from 1 for names, captions and OnClickLevel, while LevelsButtons counts from 0,
  // so level i is found at i - 1.
  for (int i = 1; i <= LevelSelection::kLastLevel; ++i) {
    // Five to a row: level 7 gives row 1 and column 1, so x = -180 and y = -60. These places are
    // provisional, as layOutLevelRow later moves the buttons into one long row.
    int row = (i - 1) / 5, column = (i - 1) % 5;
    engine::Button* button = ui.button(levelPanel, "Level" + std::to_string(i), std::to_string(i),
                                       Place::centre({-360.0f + column * 180, 110.0f - row * 170},
                                                     {140, 140}),
                                       engine::Color::white(), 48);
    engine::Image* padlock = ui.image(&button->object(), "Lock", "lock",
                                      Place::at({1, 0}, {-8, 8}, {48, 48}), palette::kTextDark);
    auto* level = button->object().addComponent<Level>();
    // The level receives its padlock, its picture and the two sprite names for the chosen and the
    // ordinary state.
    level->setUp(&padlock->object(), button->object().getComponent<engine::Image>(), "level-selected",
                 "level");
    // The order of insertion matters, since layOutLevelRow takes a button's place in the row from
    // its index.
    selection->LevelsButtons.emplace_back(level);
    levelButtons.push_back(button);
    onClick(button, call(selection, &LevelSelection::OnClickLevel, i));
  }
  // Only the bare component for now; layOutLevelRow gives it a rect, a track and its handler.
  auto* scroll = engine.createObject("Scrollbar", &levelPanel->transform())
                     ->addComponent<engine::Scrollbar>();
  selection->scrollbar = scroll;
  engine::Button* levelPlay = ui.button(levelPanel, "Play", "PLAY",
                                        Place::at({1, 0}, {-40, 40}, {260, 84}), palette::kGood,
                                        34);
  engine::Button* levelBack = ui.button(levelPanel, "Back", "BACK",
                                        Place::at({0, 0}, {40, 40}, {200, 70}),
                                        palette::kButtonQuiet);

  // --- store
  SceneObject* storePanel = ui.fullPanel(canvas, "StorePanel", {0, 0, 0, 0});
  SceneObject* storeInfo = ui.panel(storePanel, "Info", Place::at({0, 1}, {20, -20}, {500, 330}));
  auto* store = storePanel->addComponent<Orvik::StoreManager>();
  // StoreManager writes the amount here; the word "CASH" beside it is a label of its own from
  // addMenuFeedback.
  store->TotalCash = ui.label(storePanel, "Wallet", "", Place::at({1, 1}, {-30, -30}, {200, 50}),
                              34, palette::kAccent, engine::TextAlignment::MiddleRight);
  store->_NameText = ui.label(storeInfo, "Name", "", Place::at({0.5f, 1}, {0, -40}, {460, 50}), 36,
                              palette::kAccent);
  // The status badge is laid over this same place later, so moving one means moving the other.
  store->_PriceText = ui.label(storeInfo, "Price", "", Place::at({0.5f, 1}, {0, -90}, {460, 40}),
                               28);
  // The four bars stand 45 apart, from -140 down to -275 inside the 330 high box.
  store->hpBar = statBar(ui, storeInfo, "HP", -140);
  store->armorBar = statBar(ui, storeInfo, "Armour", -185);
  store->speedBar = statBar(ui, storeInfo, "Speed", -230);
  store->turnBar = statBar(ui, storeInfo, "Turning", -275);
  store->LockImage = ui.image(storePanel, "Lock", "lock", Place::centre({0, 40}, {90, 90}),
                              {1, 1, 1, 0.9f});
  engine::Button* previous = ui.button(storePanel, "Previous", "<",
                                       Place::centre({-420, -60}, {90, 90}), palette::kButtonQuiet,
                                       48);
  engine::Button* next = ui.button(storePanel, "Next", ">", Place::centre({420, -60}, {90, 90}),
                                   palette::kButtonQuiet, 48);
  engine::Button* buy = ui.button(storePanel, "Buy", "BUY", Place::at({0.5f, 0}, {0, 40}, {300, 84}),
                                  palette::kGood, 32);
  // The same lookup as captionOf: the button's first child holds its caption.
  store->btnBuyText = buy->object().transform().child(0)->object().getComponent<engine::Text>();
  engine::Button* freeCoins =
      ui.button(storePanel, "UnlockByVideo", "UNLOCK BY VIDEO",
                Place::at({1, 0}, {-30, 40}, {280, 70}), palette::kButton, 22);
  store->unlockVideoButton = &freeCoins->object();
  engine::Button* storeBack = ui.button(storePanel, "Back", "BACK",
                                        Place::at({0, 0}, {30, 40}, {200, 70}),
                                        palette::kButtonQuiet);
  // Above BUY, clear of the stats and the arrows.
  SceneObject* dialogue =
      ui.panel(storePanel, "Dialogue", Place::at({0.5f, 0}, {0, 150}, {560, 80}),
               {0.02f, 0.05f, 0.1f, 0.95f});
  ui.label(dialogue, "Text", "", Place::centre({0, 0}, {540, 80}), 30, palette::kAccent);
  // The dialogue starts hidden, and the store is handed its transform to work with.
  dialogue->setActive(false);
  store->_DialoguePanel = &dialogue->transform();

  SceneObject* display = engine.createObject("StoreElements");
  display->transform().setPosition({0, 0, 0});
  const engine::Color hullColors[] = {{0.45f, 0.48f, 0.52f, 1}, {0.3f, 0.36f, 0.3f, 1},
                                      {0.5f, 0.42f, 0.32f, 1}, {0.26f, 0.3f, 0.42f, 1},
                                      {0.55f, 0.55f, 0.58f, 1}};
  // A ship's position in the content is its index everywhere: in StoreElements, in the saved lock
  // keys StoreView reads and in the list of weapon lines. Adding ships at the end keeps existing
  // saves pointing at the same ships.
  for (size_t i = 0; i < content.ships.size(); ++i) {
    const auto& ship = content.ships[i];
    // Later ships are longer: the first measures 8, the second 9.5 and the fifth 14. The five
    // colours repeat, so a sixth ship would have the first one's.
    SceneObject* model = shipModel(engine, display, ship.name, 8.0f + 1.5f * static_cast<float>(i),
                                   hullColors[i % 5]);
    model->transform().setEulerAngles({0, 150, 0});
    store->StoreElements.push_back(gameflow::storeElement(ship, model));
  }

  // --- quit dialog, loading, daily reward
  SceneObject* quitPanel = ui.fullPanel(canvas, "QuitPanel");
  SceneObject* quitBox = ui.panel(quitPanel, "Box", Place::centre({0, 0}, {560, 300}));
  ui.label(quitBox, "Question", "Leave the harbour?", Place::centre({0, 60}, {500, 60}), 38);
  engine::Button* quitYes =
      ui.button(quitBox, "Yes", "YES", Place::centre({-120, -60}, {200, 76}), palette::kBad);
  engine::Button* quitNo =
      ui.button(quitBox, "No", "NO", Place::centre({120, -60}, {200, 76}), palette::kGood);

  SceneObject* loadingPanel = ui.fullPanel(canvas, "LoadingPanel", {0.01f, 0.03f, 0.06f, 1});
  ui.label(loadingPanel, "Text", "LOADING...", Place::centre({0, 0}, {600, 80}), 48,
           palette::kAccent);

  SceneObject* rewardPanel = ui.fullPanel(canvas, "DailyRewardPanel");
  SceneObject* rewardBox = ui.panel(rewardPanel, "Box", Place::centre({0, 0}, {600, 340}));
  ui.label(rewardBox, "Title", "DAILY REWARD", Place::at({0.5f, 1}, {0, -50}, {560, 60}), 44,
           palette::kAccent);
  ui.label(rewardBox, "Amount", "+100 cash", Place::centre({0, 10}, {560, 60}), 36);
  engine::Button* claim =
      ui.button(rewardBox, "Claim", "CLAIM", Place::at({0.5f, 0}, {0, 40}, {260, 80}),
                palette::kGood);
  // Unlike the quit and loading panels above, this one starts closed.
  rewardPanel->setActive(false);
  auto* daily = controllers->addComponent<DailyRewardNew>();
  daily->DailyRewardPanel = rewardPanel;
  modal(quitPanel);
  modal(loadingPanel);
  // Back puts the reward aside unclaimed; it stays on offer at the next start.
  modal(rewardPanel)->onBack().add([panel = engine::Ref<SceneObject>(rewardPanel)] {
    if (panel) panel->setActive(false);
  });

  // One video handler serves both places that offer a video, the store and the level selection.
  video = addVideoPanel(ui, canvas);
  store->videoADhandler = video;
  selection->videoADhandler = video;

  // Panels are built active so their controllers register and write their
  // defaults at load; the menu's first frame shows the right one.
  menu->MenuPanel = menuPanel;
  menu->LevelSelectionPanel = levelPanel;
  menu->QuitPanel = quitPanel;
  menu->LoadingPanel = loadingPanel;
  menu->StorePanel = storePanel;
  menu->SettingPanel = settingPanel;
  // The ships are world objects outside the canvas, so hiding the store panel does not hide them
  // and the menu needs this separate reference.
  menu->StoreElements = display;
  // Comes after the loop that created the level buttons, because it positions what it finds in
  // LevelsButtons.
  layOutLevelRow(ui, levelPanel, *selection, *scroll);
  addMenuUiBehaviours(engine, ui, menuPanel, storePanel, *menu);
  addMenuAdPlacements(engine, controllers, menuPanel, settingPanel, levelPanel, storePanel, *store);

  // --- wiring
  onClick(play, call(menu, &MenuManager::OnclickPlay),
          call(analytics, &AnalyticsListener::Play_BtnClick));
  onClick(storeButton, call(menu, &MenuManager::OnclickStore));
  onClick(settings, call(menu, &MenuManager::OnClickSetting));
  onClick(share, call(menu, &MenuManager::OnClickShare),
          call(analytics, &AnalyticsListener::PrivacyPolicy_BtnClick));
  onClick(moreGames, call(menu, &MenuManager::OnClickMoreGames),
          call(analytics, &AnalyticsListener::MoreApps_BtnClick));
  // Calls the same method as MORE GAMES; the analytics event is what tells the two buttons apart.
  onClick(rateUs, call(menu, &MenuManager::OnClickMoreGames),
          call(analytics, &AnalyticsListener::RateUs_BtnClick));
  onClick(exitButton, call(analytics, &AnalyticsListener::Exit_BtnClick),
          call(menu, &MenuManager::ShowQuit));
  onClick(musicSwitch, call(menu, &MenuManager::OnClickMusic));
  onClick(soundSwitch, call(menu, &MenuManager::OnClickSound));
  onClick(settingBack, call(menu, &MenuManager::ShowMenu));
  // The ad listener hears about the step to the next screen as well as the level selection that
  // performs it.
  onClick(levelPlay, call(ads, &AdsListener::NextLevelSelectoion),
          call(selection, &LevelSelection::OnClickNext));
  onClick(levelBack, call(selection, &LevelSelection::OnClickBack),
          call(analytics, &AnalyticsListener::Back_BtnClick));
  onClick(previous, call(store, &Orvik::StoreManager::Previous));
  onClick(next, call(store, &Orvik::StoreManager::Next));
  onClick(buy, call(store, &Orvik::StoreManager::Buy));
  onClick(freeCoins, call(store, &Orvik::StoreManager::WatchADGetFreeCoins));
  onClick(storeBack, call(store, &Orvik::StoreManager::BackToMenu));
  // The analytics and ad calls are listed ahead of OnClickYES, which acts on the answer; keep them
  // in front.
  onClick(quitYes, call(analytics, &AnalyticsListener::ExitYes_BtnClick),
          call(ads, &AdsListener::AppExit), call(menu, &MenuManager::OnClickYES));
  onClick(quitNo, call(analytics, &AnalyticsListener::ExitNo_BtnClick),
          call(menu, &MenuManager::OnClickNO));
  // The claim pays; closing the panel is the scene's part.
  onClick(claim, call(daily, &DailyRewardNew::DailyRewardClaim),
          [panel = engine::Ref<SceneObject>(rewardPanel)] {
            // The handler holds a reference and checks it, so a click after the panel is gone does
            // nothing.
            if (panel) panel->setActive(false);
          });

  // The values follow the order of the fields in MenuFeedbackParts. freeCoins fills unlockByVideo,
  // since that is the button reading UNLOCK BY VIDEO.
  addMenuFeedback(engine, ui,
                  {canvas, menuPanel, storePanel, storeInfo, levelPanel, store, buy, freeCoins,
                   musicSwitch, soundSwitch, claim, levelButtons, content.ships});
}

}  // namespace scenes
