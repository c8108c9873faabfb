// The real window under Xvfb (or SDL's offscreen driver) with Mesa's software
// renderer, checked by the colours of what it shows and by what the engine
// receives from synthetic SDL events.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <set>

#include "desktop_fixture.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/render/renderer_model.h"
#include "engine/ui/modal.h"
#include "engine/input/input.h"
#include "platform/ads/ad_mediation.h"
#include "platform/render/font.h"
#include "platform/render/ui_painter.h"
#include "platform/sound/openal_device.h"

namespace {

using desktop_test::frameAndCapture;
using desktop_test::meanColor;
using desktop_test::openFrontend;
using desktop_test::Rgb;
using desktop_test::TestScene;

// Centre of a screen region of the button, from the top left.
constexpr float kButtonX = 1280 - desktop_test::kButtonRight - desktop_test::kButtonWidth / 2;
// Measured down from the top, as mouse events are. The same numbers serve as picture and window
// coordinates, which holds while the window is 1280 × 720.
constexpr float kButtonY = 720 - desktop_test::kButtonBottom - desktop_test::kButtonHeight / 2;

// Mean colour of a square centred on the point. The end bounds are exclusive, hence the + 1: half
// = 3 covers 7 × 7 pixels. Averaging keeps one stray pixel from deciding a check.
Rgb around(const desktop::Picture& p, float x, float y, int half = 3) {
  const int cx = static_cast<int>(x), cy = static_cast<int>(y);
  return meanColor(p, cx - half, cy - half, cx + half + 1, cy + half + 1);
}

// Compares in steps of 0 to 255, so 0.5 is expected as 127.5, give or take the tolerance. Alpha is
// ignored: the picture shows only the blended result.
void expectColor(const Rgb& c, engine::Color want, double tolerance = 6) {
  EXPECT_NEAR(c.r, want.r * 255, tolerance);
  EXPECT_NEAR(c.g, want.g * 255, tolerance);
  EXPECT_NEAR(c.b, want.b * 255, tolerance);
}

// Where the engine's camera puts a world point, from the picture's top left.
engine::Vector2 onPicture(const engine::Camera& camera, engine::Vector3 world, int height) {
  // Screen points count y from the bottom and picture rows from the top, so y is flipped. The
  // depth is dropped, so the point has to lie in front of the camera for the result to mean
  // anything.
  engine::Vector3 s = camera.worldToScreenPoint(world);
  return {s.x, static_cast<float>(height) - s.y};
}

// The process id keeps test programs running side by side apart. Calls within one process give the
// same directory, made again if a test has removed it, so a test that counts files must use and
// empty a subdirectory of its own.
std::filesystem::path tempDir() {
  auto dir = std::filesystem::temp_directory_path() /
             ("broadside-desktop-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

TEST(Window, ShowsTheSeaTheShipsAndTheUiWhereTheyBelong) {
  REQUIRE_DISPLAY();
  TestScene scene;
  auto frontend = openFrontend(scene);
  const desktop::Picture& shot = frameAndCapture(*frontend);
  // The fixed pixel positions below assume this size, so a different one stops the test.
  ASSERT_EQ(shot.width, 1280);
  ASSERT_EQ(shot.height, 720);

  // Not blank: many colours.
  std::set<int> colours;
  // Takes one pixel in sixteen and drops the low three bits of each channel, so near shades count
  // as one: 200 and 207 both become 25. Passing 100 therefore takes real variety, not noise.
  for (int y = 0; y < shot.height; y += 4)
    for (int x = 0; x < shot.width; x += 4) {
      const uint8_t* p = shot.at(x, y);
      colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
    }
  EXPECT_GT(colours.size(), 100u);

  // Sea below the horizon, sky above it: both blue, the sky much brighter.
  const Rgb sea = meanColor(shot, 100, 560, 400, 700);
  // The margins are wide because the waves move and shade the water. Only a clear lead of blue
  // over red is asked for.
  EXPECT_GT(sea.b, sea.r + 40);
  EXPECT_LT(sea.r, 80);
  const Rgb sky = meanColor(shot, 500, 5, 780, 40);
  EXPECT_GT(sky.b, 180);
  // Blue is strong in both regions, so the brightness is compared in red and green.
  EXPECT_GT(sky.r + sky.g, sea.r + sea.g + 150);

  // The enemies' proxies, found where the engine's camera projects them.
  for (engine::SceneObject* enemy : scene.enemies) {
    const auto at = onPicture(*scene.camera, enemy->transform().position(), shot.height);
    const Rgb c = around(shot, at.x, at.y);
    // Only red's lead over the other two channels is checked, not an exact colour, since lighting
    // changes the shade.
    EXPECT_GT(c.r, c.g + 50) << "enemy at " << at.x << ", " << at.y;
    EXPECT_GT(c.r, c.b + 50) << "enemy at " << at.x << ", " << at.y;
  }
  // The player's hull, in the player's blue, brighter than the sea around it.
  const auto ship = onPicture(*scene.camera, scene.player->transform().position(), shot.height);
  // Counts pixels in a box of 120 × 80 around the ship instead of taking a mean, because the hull
  // fills only part of the box and the sea would dilute it.
  int blue = 0;
  for (int y = static_cast<int>(ship.y) - 40; y < static_cast<int>(ship.y) + 40; ++y)
    for (int x = static_cast<int>(ship.x) - 60; x < static_cast<int>(ship.x) + 60; ++x) {
      const uint8_t* p = shot.at(x, y);
      if (p[2] > 140 && p[2] > p[0] + 60) ++blue;
    }
  EXPECT_GT(blue, 100);

  // The panel at the top left, in its colour, and nothing of it beside it.
  using namespace desktop_test;
  // Sampled 12 to 40 pixels in from the corner, clear of the panel's edge and of the text in its
  // middle.
  expectColor(meanColor(shot, static_cast<int>(kPanelLeft) + 12, static_cast<int>(kPanelTop) + 12,
                        static_cast<int>(kPanelLeft) + 40, static_cast<int>(kPanelTop) + 40),
              kPanelColor);
  // Starts 10 pixels right of the panel's edge. Green has to differ by more than 60, so a panel
  // drawn too wide would fail.
  const Rgb beside = meanColor(shot, static_cast<int>(kPanelLeft + kPanelWidth) + 10, 30,
                               static_cast<int>(kPanelLeft + kPanelWidth) + 40, 60);
  EXPECT_GT(std::abs(beside.g - kPanelColor.g * 255), 60);
  // The button at the bottom right.
  expectColor(around(shot, kButtonX, kButtonY, 8), kButtonColor);
  // White text in the middle of the panel.
  int white = 0;
  for (int y = static_cast<int>(kPanelTop); y < static_cast<int>(kPanelTop + kPanelHeight); ++y)
    for (int x = static_cast<int>(kPanelLeft); x < static_cast<int>(kPanelLeft + kPanelWidth);
         ++x) {
      const uint8_t* p = shot.at(x, y);
      // The high threshold leaves out the blended edges of the glyphs and counts their solid
      // strokes.
      if (p[0] > 230 && p[1] > 230 && p[2] > 230) ++white;
    }
  EXPECT_GT(white, 150);
}

TEST(Window, TheLabelsPixelsFollowItsText) {
  REQUIRE_DISPLAY();
  TestScene scene;
  auto frontend = openFrontend(scene);
  // The three pictures are held by value, since they are compared after later captures.
  const desktop::Picture before = frameAndCapture(*frontend);
  const desktop::Picture same = frameAndCapture(*frontend);
  scene.label->text = "Bye 123";
  const desktop::Picture after = frameAndCapture(*frontend);
  using namespace desktop_test;
  const int x0 = static_cast<int>(kPanelLeft), y0 = static_cast<int>(kPanelTop);
  const int x1 = x0 + static_cast<int>(kPanelWidth), y1 = y0 + static_cast<int>(kPanelHeight);
  // Two frames with the same text must match to the pixel here. That makes the difference in the
  // next check the work of the new text alone.
  EXPECT_EQ(changedPixels(before, same, x0, y0, x1, y1), 0);
  EXPECT_GT(changedPixels(before, after, x0, y0, x1, y1), 300);
  // The button, drawn over nothing that moves, stays as it was.
  EXPECT_EQ(changedPixels(before, after, 1060, 620, 1220, 660), 0);
}

TEST(Window, AMouseClickPressesTheButton) {
  REQUIRE_DISPLAY();
  TestScene scene;
  auto frontend = openFrontend(scene);
  frameAndCapture(*frontend);

  // A click beside the button does nothing.
  desktop_test::pushMouseButton(*frontend, true, kButtonX - 150, kButtonY);
  // Press and release are queued together and handled within one frame.
  desktop_test::pushMouseButton(*frontend, false, kButtonX - 150, kButtonY);
  frameAndCapture(*frontend);
  EXPECT_EQ(scene.clicks, 0);

  desktop_test::pushMouseButton(*frontend, true, kButtonX, kButtonY);
  const desktop::Picture& held = frameAndCapture(*frontend);
  EXPECT_TRUE(scene.button->pressed());
  // The press alone is no click: the count rises only once the button is released over it.
  EXPECT_EQ(scene.clicks, 0);
  // Held down, the button shows its pressed tint.
  const engine::Color c = desktop_test::kButtonColor, p = scene.button->pressedColor;
  // The tint multiplies the button's colour channel by channel, so a pressed channel of 0.5 would
  // halve it.
  expectColor(around(held, kButtonX, kButtonY, 8), {c.r * p.r, c.g * p.g, c.b * p.b});

  desktop_test::pushMouseButton(*frontend, false, kButtonX, kButtonY);
  frameAndCapture(*frontend);
  EXPECT_EQ(scene.clicks, 1);
  EXPECT_FALSE(scene.button->pressed());
}

TEST(Window, TappingALinkInALabelReportsItsId) {
  REQUIRE_DISPLAY();
  TestScene scene;
  // The tags are not shown, so the label reads "Read terms", and that plain text is what the
  // layout below must be given.
  scene.label->text = "Read <link=\"terms\">terms</link>";
  std::vector<std::string> tapped;
  scene.label->onLinkClick().add([&](const std::string& id) { tapped.push_back(id); });
  auto frontend = openFrontend(scene);
  frameAndCapture(*frontend);

  desktop::Font font;
  ASSERT_TRUE(font.load(desktop::kFontFile));
  const engine::Rect rect =
      scene.label->object().getComponent<engine::UiRect>()->screenRect({1280, 720});
  // Lays the text out again with the label's own size, rectangle and alignment, so these quads lie
  // where the window draws its glyphs. Changing one of these inputs here would send the taps to
  // the wrong letters.
  const desktop::TextLayout layout = font.layout(
      "Read terms", static_cast<float>(scene.label->fontSize), rect, scene.label->alignment);
  auto tap = [&](size_t index) {
    // Quads are numbered without the space: R, e, a, d are 0 to 3 and t, e, r, m, s are 4 to 8.
    // Their y counts upwards, so it is flipped for the mouse.
    const desktop::GlyphQuad& q = layout.quads[index];
    const float x = (q.x0 + q.x1) / 2, y = 720 - (q.y0 + q.y1) / 2;
    desktop_test::pushMouseButton(*frontend, true, x, y);
    desktop_test::pushMouseButton(*frontend, false, x, y);
    frameAndCapture(*frontend);
  };
  tap(1);  // the "e" of "Read"
  EXPECT_TRUE(tapped.empty());
  tap(6);  // the "r" of "terms": spaces have no quad
  EXPECT_EQ(tapped, std::vector<std::string>{"terms"});

  // A dialog over the label takes the taps: the link no longer answers.
  engine::Transform* canvas = &scene.label->transform();
  while (canvas->parent()) canvas = canvas->parent();
  // The loop has climbed to the topmost transform. Hung from there and created last, the dialog
  // lies over the label's whole branch and not just within its panel.
  engine::SceneObject* dialog = scene.engine.createObject("Dialog", canvas);
  auto* area = dialog->addComponent<engine::UiRect>();
  area->anchorMin = {0, 0};
  area->anchorMax = {1, 1};
  dialog->addComponent<engine::Image>()->color = {0, 0, 0, 0.5f};
  dialog->addComponent<engine::Modal>();
  // One frame passes with the dialog in place before the tap is tried.
  frameAndCapture(*frontend);
  tap(6);
  // Still the one tap from before the dialog.
  EXPECT_EQ(tapped.size(), 1u);
}

TEST(Window, KeysBecomeTheGamesKeysAxesAndButtons) {
  REQUIRE_DISPLAY();
  TestScene scene;
  auto frontend = openFrontend(scene);
  engine::Input& in = engine::input(scene.engine);

  desktop_test::pushKey(true, SDLK_a);
  desktop_test::pushKey(true, SDLK_w);
  desktop_test::pushKey(true, SDLK_SPACE);
  desktop_test::pushKey(true, SDLK_c);
  frameAndCapture(*frontend);
  // keyDown() holds for the frame of the press, so it is read right after the frame that took the
  // events.
  EXPECT_TRUE(in.keyDown(engine::Key::A));
  EXPECT_TRUE(in.keyDown(engine::Key::C));
  EXPECT_FLOAT_EQ(in.axis("Horizontal"), -1);
  EXPECT_FLOAT_EQ(in.axis("Vertical"), 1);
  // C drives the second vertical axis while W drives the first, and neither disturbs the other.
  EXPECT_FLOAT_EQ(in.axis("Vertical1"), 1);
  EXPECT_TRUE(in.button("Fire1"));

  desktop_test::pushKey(false, SDLK_a);
  desktop_test::pushKey(true, SDLK_RIGHT);
  desktop_test::pushKey(false, SDLK_SPACE);
  frameAndCapture(*frontend);
  // A was released and Right pressed within the same frame, so the axis goes from -1 straight to
  // 1.
  EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1);
  EXPECT_FALSE(in.button("Fire1"));

  // Released keys hand the axis back: what another control writes stays.
  desktop_test::pushKey(false, SDLK_RIGHT);
  frameAndCapture(*frontend);
  // The frame of the release writes the 0. From then on the keyboard leaves the axis alone, so the
  // 0.5 set next lasts through a whole frame.
  EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0);
  in.setAxis("Horizontal", 0.5f);
  frameAndCapture(*frontend);
  EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0.5f);
}

TEST(Window, LosingFocusHoldsPauseAndNeverPressesEscape) {
  REQUIRE_DISPLAY();
  TestScene scene;
  auto frontend = openFrontend(scene);
  engine::Input& in = engine::input(scene.engine);
  desktop_test::pushWindowEvent(*frontend, SDL_WINDOWEVENT_FOCUS_LOST);
  frameAndCapture(*frontend);
  // Lost focus arrives as the "Pause" button, not as a key, so whatever listens for Escape is not
  // set off by switching windows.
  EXPECT_TRUE(in.buttonDown("Pause"));
  EXPECT_FALSE(in.keyDown(engine::Key::Escape));
  EXPECT_FALSE(in.keyHeld(engine::Key::Escape));

  desktop_test::pushWindowEvent(*frontend, SDL_WINDOWEVENT_FOCUS_GAINED);
  frameAndCapture(*frontend);
  // Getting the focus back releases the button, and that must not look like Escape either.
  EXPECT_FALSE(in.button("Pause"));
  EXPECT_FALSE(in.keyDown(engine::Key::Escape));
}

TEST(Window, ClosingTheWindowEndsThePump) {
  REQUIRE_DISPLAY();
  TestScene scene;
  auto frontend = openFrontend(scene);
  // True means carry on. Checking it first shows that the events of opening a window do not end
  // the pump by themselves.
  EXPECT_TRUE(frontend->pumpEvents());
  desktop_test::pushWindowEvent(*frontend, SDL_WINDOWEVENT_CLOSE);
  EXPECT_FALSE(frontend->pumpEvents());
}

TEST(Window, RunSavesTheScreenshotAfterTheGameTimeAsked) {
  REQUIRE_DISPLAY();
  TestScene scene;
  desktop::Options options;
  options.screenshot = tempDir() / "after-half-a-second.png";
  options.screenshotAfterSeconds = 0.5;
  options.noAudio = true;
  // run() opens its own window and loops until the screenshot is saved, so no frontend is made
  // here.
  ASSERT_EQ(desktop::run(scene.engine, options), 0);
  // Game time moves in whole frames and may pass the mark by part of one, hence the tolerance of
  // 1/60 s.
  EXPECT_NEAR(scene.engine.time().time(), 0.5, 1.0 / 60);
  int w = 0, h = 0, n = 0;
  // Reads only the image's header, which is enough to check the size.
  ASSERT_TRUE(stbi_info(options.screenshot->string().c_str(), &w, &h, &n));
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  // Removed so that the existence check after the second run can be met only by a newly written
  // file.
  std::filesystem::remove(*options.screenshot);

  // Without a time: the first frame.
  TestScene again;
  options.screenshotAfterSeconds.reset();
  ASSERT_EQ(desktop::run(again.engine, options), 0);
  EXPECT_EQ(again.engine.time().frameCount(), 1);
  EXPECT_TRUE(std::filesystem::exists(*options.screenshot));
  std::filesystem::remove_all(options.screenshot->parent_path());
}

TEST(Window, AdsCoverTheGameAndCloseByTheirButton) {
  REQUIRE_DISPLAY();
  TestScene scene;
  auto& sdk = platform::AdMediation::instance();
  // There is one mediation object for the whole process. The reset here clears what earlier tests
  // left, and the one at the end keeps these placements from later tests.
  platform::AdMediation::reset();
  platform::AdConfig config;
  config.placements = {{platform::AdKind::Interstitial, 0, "interstitial_test"},
                       {platform::AdKind::Banner, 1, "banner_test",
                        platform::BannerPosition::Bottom, platform::BannerSize::Smart}};
  // Far longer than the few frames run here, so the ad goes because of the click on its close
  // button and not because its time is up.
  config.behaviour.interstitialSeconds = 30;
  sdk.configure(config);
  sdk.initialise(true);
  auto frontend = openFrontend(scene);
  platform::BannerView banner;
  sdk.showBanner(1, banner);
  sdk.showInterstitial(0);
  const desktop::Picture& shot = frameAndCapture(*frontend);
  // Laid out from the same screen state and picture size, this gives the places of the card and
  // the close button. The ASSERT guards the later dereference.
  const desktop::AdLayout layout = desktop::layoutAds(sdk.screen(), frontend->pixelSize());
  ASSERT_TRUE(layout.closeButton);

  // The panel is under the dimmed backdrop, no longer in its own colour.
  const Rgb panel = meanColor(shot, 30, 30, 60, 60);
  // The backdrop has to take away more than 70 percent of the panel's red.
  EXPECT_LT(panel.r, desktop_test::kPanelColor.r * 255 * 0.3);
  // The card's caption: white text in the card's upper part.
  const engine::Rect card = *layout.card;
  int white = 0;
  // The layout's y counts upwards, so the card's top edge is row 720 - max.y: a top at 600 would
  // be row 120. The rows run from there down to the card's centre.
  for (int y = static_cast<int>(720 - card.max().y); y < static_cast<int>(720 - card.center().y);
       ++y)
    for (int x = static_cast<int>(card.min.x); x < static_cast<int>(card.max().x); ++x) {
      const uint8_t* p = shot.at(x, y);
      if (p[0] > 230 && p[1] > 230 && p[2] > 230) ++white;
    }
  EXPECT_GT(white, 500);

  // A click on the game's button under the ad does not reach it.
  desktop_test::pushMouseButton(*frontend, true, kButtonX, kButtonY);
  desktop_test::pushMouseButton(*frontend, false, kButtonX, kButtonY);
  frameAndCapture(*frontend);
  EXPECT_EQ(scene.clicks, 0);
  // A click away from the close button must not end the ad.
  EXPECT_TRUE(sdk.screen().fullScreen);

  const engine::Vector2 close = layout.closeButton->center();
  desktop_test::pushMouseButton(*frontend, true, close.x, 720 - close.y);
  desktop_test::pushMouseButton(*frontend, false, close.x, 720 - close.y);
  const desktop::Picture& closed = frameAndCapture(*frontend);
  EXPECT_FALSE(sdk.screen().fullScreen);
  // The same patch that was dimmed above is back in the panel's own colour.
  expectColor(meanColor(closed, 30, 30, 60, 60), desktop_test::kPanelColor);
  // The banner stays: a dark strip along the bottom, full width.
  const Rgb strip = meanColor(closed, 0, 715, 1280, 720);
  // The mean runs over the full width of the bottom five rows, so a banner that left a bright gap
  // at either side would raise it. The limit is 150 out of a possible 765.
  EXPECT_LT(strip.r + strip.g + strip.b, 150);
  platform::AdMediation::reset();
}

TEST(Window, SoundsPlayThroughOpenAlByTheirClipNames) {
  REQUIRE_DISPLAY();
  TestScene scene;
  auto frontend = openFrontend(scene);
  // Null when no audio device could be opened. The test is then skipped, since the window itself
  // works without sound.
  const desktop::OpenAlDevice* device = frontend->audioDevice();
  if (!device) GTEST_SKIP() << "OpenAL's null output could not be opened";
  engine::SceneObject* speaker = scene.engine.createObject("Speaker");
  auto* source = speaker->addComponent<engine::AudioSource>();
  source->clip = engine::AudioClip::make("engine", 1.0f);
  source->loop = true;
  source->play();
  source->playOneShot(engine::AudioClip::make("ButtonClick", 0.05f));
  frameAndCapture(*frontend);
  // The looping clip and the one-shot each take a voice, although they come from the same source.
  EXPECT_EQ(device->voices(), 2);

  // Changing the pitch of a playing loop must not start it a second time: the count below would
  // then show two voices for the hum.
  source->pitch = 1.3f;
  for (int i = 0; i < 6; ++i) frameAndCapture(*frontend);
  EXPECT_EQ(device->voices(), 1);  // the click has ended; the hum goes on

  // Has to exist before the frame that meets the unknown clip, or the message would go by
  // uncaught.
  engine::LogCapture log;
  source->playOneShot(engine::AudioClip::make("unheard of", 0.5f));
  frameAndCapture(*frontend);
  // An unknown clip takes no voice and does not disturb the hum: it is only logged.
  EXPECT_EQ(device->voices(), 1);
  EXPECT_TRUE(log.contains("desktop: no sound for the clip \"unheard of\""));

  source->stop();
  frameAndCapture(*frontend);
  EXPECT_EQ(device->voices(), 0);
}

}  // namespace

namespace {

TEST(Window, TranslucentMeshesShowOverTheSea) {
  REQUIRE_DISPLAY();
  TestScene scene;
  // A half-clear bright green column in front of the camera.
  engine::SceneObject* column = scene.engine.createObject("Column");
  // Straight ahead of the camera, so the box projects to the middle of the picture, clear of the
  // panel and the button in the corners.
  column->transform().setPosition(scene.camera->transform().position() +
                                  scene.camera->transform().forward() * 30);
  auto* mesh = column->addComponent<engine::MeshRenderer>();
  mesh->mesh = engine::MeshKind::Box;
  mesh->size = {8, 8, 8};
  mesh->color = {0.1f, 1, 0.1f, 0.6f};
  auto frontend = openFrontend(scene);
  const desktop::Picture& shot = frameAndCapture(*frontend);
  const auto at = onPicture(*scene.camera, column->transform().position(), shot.height);
  const Rgb c = around(shot, at.x, at.y, 6);
  // Green has to lead although the box lets part of the background through. The margin over blue
  // is the smaller one because the sea behind adds blue.
  EXPECT_GT(c.g, c.r + 60);
  EXPECT_GT(c.g, c.b + 40);
}

}  // namespace

namespace {

TEST(Window, F12SavesAScreenshotAndSaysSoOnScreen) {
  REQUIRE_DISPLAY();
  TestScene scene;
  desktop::Options options;
  options.dataDir = tempDir() / "f12";
  // Pictures left by an earlier run would spoil the count of files below.
  std::filesystem::remove_all(options.dataDir);
  auto frontend = openFrontend(scene, options);
  const desktop::Picture& before = frameAndCapture(*frontend);
  // A copy, because the reference may show a later frame once more are captured.
  const desktop::Picture plain = before;
  desktop_test::pushKey(true, SDLK_F12);
  desktop_test::pushKey(false, SDLK_F12);
  for (int i = 0; i < 3; ++i) frameAndCapture(*frontend);
  // rfind() with position 0 tests for a prefix. The rest of the file's name varies and is left
  // open.
  EXPECT_EQ(frontend->notice().rfind("Screenshot saved: broadside-", 0), 0u) << frontend->notice();
  int pngs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(options.dataDir))
    if (entry.path().extension() == ".png") ++pngs;
  // One press makes one file, even though several frames have run since.
  EXPECT_EQ(pngs, 1);
  // The note sits at the top centre of the picture.
  const desktop::Picture& shown = frameAndCapture(*frontend);
  EXPECT_GT(desktop_test::changedPixels(plain, shown, 440, 20, 840, 110), 500);
  // And goes after a few seconds.
  for (int i = 0; i < 200; ++i) frameAndCapture(*frontend);
  // The notice runs out with the frames shown, without a key or a click to dismiss it.
  EXPECT_TRUE(frontend->notice().empty());
}

}  // namespace
