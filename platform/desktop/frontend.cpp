/*
 * Turns SDL events into game input and the engine's state into OpenGL frames inside a 16:9 area of
 * the window. Once `open` has succeeded, the caller repeats three steps: pump events, advance the
 * engine, present. During the advance, a hook registered with the engine calls back to deliver
 * taps and to draw. Drawing builds the UI's vertices first and compares them with the previous
 * frame's, so a picture that has not changed is neither drawn nor swapped. Settings go from the
 * store to the input mapper and the scene renderer, and are read again as frames are counted.
 */
#include "platform/desktop/frontend.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include "engine/audio/audio_system.h"
#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/input/input.h"
#include "engine/store/data_dir.h"
#include "engine/ui/ui_events.h"
#include "platform/ads/ad_mediation.h"
#include "platform/desktop/input_mapper.h"
#include "platform/render/camera_source.h"
#include "platform/render/font.h"
#include "platform/render/render_target.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/ui_painter.h"
#include "platform/render/ui_renderer.h"
#include "platform/render/world_view.h"
#include "platform/render/minimap_pass.h"
#include "platform/sound/openal_device.h"

namespace desktop {

namespace {

// How long a note such as a saved screenshot's stays on screen, real seconds.
constexpr double kNoticeSeconds = 2.5;

// Draws in the engine's drawing phase, after every other system's.
class RenderHook : public engine::EngineSystem {
 public:
  // The engine holds the hook, which can outlast the front end. The front end's destructor sets
  // this to null, and both calls below then do nothing.
  Frontend* frontend = nullptr;
  int order() const override { return 1000; }
  void beforeFrame() override {
    if (frontend) frontend->deliverTaps();
  }
  void draw() override {
    if (frontend) frontend->render();
  }
};

}  // namespace

bool savePng(const Picture& picture, const std::filesystem::path& file) {
  if (picture.empty()) return false;
  std::error_code ec;
  // The error code is not looked at: without the folder the write below fails as well, and its
  // result is what the caller gets.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  return stbi_write_png(file.string().c_str(), picture.width, picture.height, 3, picture.rgb.data(),
                        picture.width * 3) != 0;
}

Viewport letterbox(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  Viewport v;
  // Cross-multiplied in 64 bits, which compares the two ratios exactly and cannot overflow. A
  // drawable of 2560 × 1080 gives 23040 > 17280: the height stays 1080, the width becomes 1920 and
  // x is 320. One of 1920 × 1200 takes the other branch and gets 1080 rows with y at 60.
  if (static_cast<int64_t>(width) * 9 > static_cast<int64_t>(height) * 16) {
    v.height = height;
    v.width = std::min(width, static_cast<int>(std::lround(height * 16.0 / 9.0)));
  } else {
    v.width = width;
    v.height = std::min(height, static_cast<int>(std::lround(width * 9.0 / 16.0)));
  }
  // Halves are rounded down, so an odd pixel left over goes to the right bar or, as y counts from
  // the bottom, to the top one.
  v.x = (width - v.width) / 2;
  v.y = (height - v.height) / 2;
  return v;
}

void fitWindow(int screenW, int screenH, int& wantW, int& wantH) {
  if (screenW <= 0 || screenH <= 0) return;
  if (wantW > 0 && wantH > 0 && wantW <= screenW && wantH <= screenH) return;
  // On a 1280 × 680 screen, 1280 × 720 does not fit. The room is 1152 × 612; the full width would
  // need 648 rows, so the height decides and the window becomes 1088 × 612.
  const int roomW = screenW * 9 / 10, roomH = screenH * 9 / 10;
  wantW = roomW;
  wantH = roomW * 9 / 16;
  if (wantH > roomH) {
    wantH = roomH;
    wantW = roomH * 16 / 9;
  }
}

// Holds the parts whose full types the header does not need. The front end's destructor resets it
// by hand, because the OpenGL objects in it need a current context.
struct Frontend::Impl {
  explicit Impl(engine::Engine& engine) : input(engine) {}
  Font font;
  SceneRenderer scene;
  RenderTarget scaled;
  TargetPass targets;
  UiRenderer ui;
  UiPainter painter;
  // These two swap roles each frame: the painter fills `batch`, while `lastBatch` keeps the
  // previous frame's vertices for the comparison in `render`.
  UiBatch batch, lastBatch;
  ViewCamera lastCamera;
  Viewport lastViewport;
  InputMapper input;
  // Not owned: the engine holds the hook once it has been added.
  RenderHook* hook = nullptr;
};

Frontend::Frontend(engine::Engine& engine, const Options& options)
    : engine_(engine), options_(options), impl_(std::make_unique<Impl>(engine)) {}

Frontend::~Frontend() {
  // The engine must still exist at this point, since the hook and the audio system are reached
  // through it. An audio device of another kind than OpenAL's is left in place.
  if (impl_->hook) impl_->hook->frontend = nullptr;
  if (auto* audio = engine_.system<engine::AudioSystem>())
    if (asOpenAl(audio->device())) audio->setDevice(nullptr);
  // GL objects go while their context is still current.
  impl_.reset();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_Quit();
}

bool Frontend::open() {
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // If SDL cannot start with gamepad support, the second try asks for video alone, so the game
  // still gets its window.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0 && SDL_Init(SDL_INIT_VIDEO) != 0) {
    engine::log::error(std::string("desktop: no display: ") + SDL_GetError());
    return false;
  }
  sdlStarted_ = true;
  // SDL uses these when it creates the window and its context, so they have to be set before
  // either.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  settings_ = platform::PlayerSettings::load(engine_.store());
  int width = options_.width, height = options_.height;
  bool fullscreen = options_.fullscreen;
  // A screenshot run takes its size and full screen state from the options, not from what the last
  // session left in the store.
  if (options_.rememberWindow && !options_.screenshot) {
    if (settings_.windowWidth > 0) {
      width = settings_.windowWidth;
      height = settings_.windowHeight;
    }
    fullscreen = fullscreen || settings_.fullScreen;
  }
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) fitWindow(usable.w, usable.h, width, height);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Broadside", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, flags);
  if (!window_) {
    engine::log::error(std::string("desktop: no window: ") + SDL_GetError());
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_ || SDL_GL_MakeCurrent(window_, context_) != 0) {
    engine::log::error(std::string("desktop: no OpenGL 3.3 core context: ") + SDL_GetError());
    return false;
  }
  // The version is packed as major * 10 + minor: 3.3 is 33, and 31 is reported as "3.1". It can be
  // asked only with a context current, hence after the steps above.
  if (epoxy_gl_version() < 33) {
    engine::log::error("desktop: OpenGL 3.3 is needed, the driver offers " +
                       std::to_string(epoxy_gl_version() / 10) + "." +
                       std::to_string(epoxy_gl_version() % 10));
    return false;
  }
  // Screenshot runs go as fast as they can.
  SDL_GL_SetSwapInterval(options_.vsync && !options_.screenshot ? 1 : 0);

  impl_->font.load(kFontFile, screenshotFolder());
  if (!impl_->scene.init() || !impl_->ui.init(impl_->font) || !impl_->targets.init()) return false;

  // Made before the first frame: systems cannot be added while the engine
  // walks them.
  engine::input(engine_);
  engine::uiEvents(engine_);
  engine::audio(engine_).setDevice(openAudioDevice(options_.noAudio));
  // An earlier front end on the same engine may have left its hook behind. It is taken over,
  // because a second hook would draw each frame twice.
  impl_->hook = engine_.system<RenderHook>();
  if (!impl_->hook) {
    auto hook = std::make_unique<RenderHook>();
    impl_->hook = hook.get();
    engine_.addSystem(std::move(hook));
  }
  impl_->hook->frontend = this;
  applySettings();
  return true;
}

void Frontend::reloadSettings() {
  settings_ = platform::PlayerSettings::load(engine_.store());
  // Each frame that `render` gets through adds one to either the drawn or the still count. Their
  // sum therefore keeps growing on a static screen too, and the next reading comes after 60 more.
  settingsReadAt_ = framesDrawn_ + stillFrames_;
  applySettings();
}

void Frontend::applySettings() {
  impl_->input.setSettings(settings_);
  // A quality that is still Unset takes the high path, so the frames `noteFrameTime` measures to
  // make its choice are drawn at high quality.
  impl_->scene.setQuality(settings_.quality == platform::GraphicsQuality::Low
                              ? RenderQuality::low()
                              : RenderQuality::high());
}

// Past the guard, the full screen state is checked on each call, but the size only with `size` set
// and outside full screen. The last windowed size thus survives a session spent in full screen.
void Frontend::rememberWindow(bool size) {
  if (!window_ || !options_.rememberWindow || options_.screenshot) return;
  auto& store = engine_.store();
  // The desktop kind of full screen contains this flag's bit, so one test covers both kinds.
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  if (store.getInt(platform::settings_keys::kFullScreen) != (full ? 1 : 0))
    store.setInt(platform::settings_keys::kFullScreen, full ? 1 : 0);
  // Right after a change of full screen the window system may still report
  // the old size; its size event comes later.
  if (full || !size) return;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  if (w <= 0 || h <= 0) return;
  if (store.getInt(platform::settings_keys::kWindowWidth) != w)
    store.setInt(platform::settings_keys::kWindowWidth, w);
  if (store.getInt(platform::settings_keys::kWindowHeight) != h)
    store.setInt(platform::settings_keys::kWindowHeight, h);
}

bool Frontend::inputActive() const { return impl_->input.active(); }

void Frontend::noteFrameTime(double ms) {
  // The first measurement is taken whole and later ones weigh a tenth: 10 ms followed by 20 ms
  // gives 11 ms.
  frameTimeMs_ = frameTimeMs_ <= 0 ? ms : frameTimeMs_ * 0.9 + ms * 0.1;
  // The first level's frames choose the quality once, for good: the median of
  // a few seconds of play after the level settled.
  if (settings_.quality != platform::GraphicsQuality::Unset || options_.screenshot) return;
  const std::string& scene = engine_.scenes().activeName();
  const bool menu = std::find(options_.menuScenes.begin(), options_.menuScenes.end(), scene) !=
                    options_.menuScenes.end();
  // Frames in menus, without a scene or with the game's time stopped are not sampled. Samples
  // already taken are kept, and counting goes on when play resumes.
  if (menu || scene.empty() || engine_.time().timeScale() <= 0) return;
  qualitySamples_.push_back(static_cast<float>(ms));
  constexpr size_t kSettle = 60, kSamples = 240;
  if (qualitySamples_.size() < kSettle + kSamples) return;
  // The first 60 samples are dropped and 240 remain. `nth_element` puts at index 120 the value
  // that full sorting would put there, so a few slow frames do not sway the result.
  std::vector<float> measured(qualitySamples_.begin() + kSettle, qualitySamples_.end());
  std::nth_element(measured.begin(), measured.begin() + measured.size() / 2, measured.end());
  const float median = measured[measured.size() / 2];
  // Room for busy moments within a 60 Hz frame.
  const auto chosen =
      median > 12.0f ? platform::GraphicsQuality::Low : platform::GraphicsQuality::High;
  // A median of exactly 12 ms still gives High. The choice goes into the store first, because
  // `reloadSettings` reads it from there; once the quality is no longer Unset, the check above
  // ends the sampling.
  engine_.store().setInt(platform::settings_keys::kGraphicsQuality, static_cast<int>(chosen));
  engine::log::info(std::string("desktop: graphics quality ") +
                    (chosen == platform::GraphicsQuality::Low ? "low" : "high") +
                    " for a median frame of " + std::to_string(median) + " ms");
  qualitySamples_.clear();
  reloadSettings();
}

engine::Vector2 Frontend::drawableSize() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

Viewport Frontend::viewport() const {
  // Worked out from the window on each call, so it is right straight after a resize and there is
  // no stored copy to keep in step.
  const engine::Vector2 d = drawableSize();
  return letterbox(static_cast<int>(d.x), static_cast<int>(d.y));
}

engine::Vector2 Frontend::pixelSize() const {
  const Viewport v = viewport();
  return {static_cast<float>(v.width), static_cast<float>(v.height)};
}

engine::Vector2 Frontend::toGame(float x, float y) const {
  // Mouse events come in window units, which can differ from pixels: on a high-density display a
  // 1280 × 720 window may have a 2560 × 1440 drawable. Both sizes are passed on, together with the
  // picture's corner.
  const Viewport v = viewport();
  return InputMapper::toPixels(x, y, windowSize(), drawableSize(),
                               {static_cast<float>(v.x), static_cast<float>(v.y)});
}

engine::Vector2 Frontend::windowSize() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
}

const OpenAlDevice* Frontend::audioDevice() const {
  const auto* audio = engine_.system<engine::AudioSystem>();
  return audio ? asOpenAl(const_cast<engine::AudioSystem*>(audio)->device()) : nullptr;
}

void Frontend::toggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  rememberWindow(false);
}

std::filesystem::path Frontend::screenshotFolder() const {
  std::error_code ec;
  std::filesystem::path dir =
      options_.dataDir.empty() ? engine::defaultDataDirectory() : options_.dataDir;
  // A folder that exists already is no error. The overloads with an error code do not throw for a
  // folder that cannot be made; the working directory is used instead.
  std::filesystem::create_directories(dir, ec);
  if (!ec && std::filesystem::is_directory(dir, ec)) return dir;
  return std::filesystem::current_path(ec);
}

bool Frontend::pumpEvents() {
  bool open = true;
  // Taken once for the whole batch of events. After a click that closes the ad, the events still
  // waiting in this call are treated as made while it was up.
  const platform::AdScreen ads = platform::AdMediation::instance().screen();
  const bool adUp = ads.fullScreen.has_value();
  impl_->input.setPointerBlocked(adUp);
  const Viewport vp = viewport();
  const engine::Vector2 origin{static_cast<float>(vp.x), static_cast<float>(vp.y)};
  hadInput_ = false;
  // Settings the player changed in the menus reach the controls and the
  // picture within a second.
  if (framesDrawn_ + stillFrames_ - settingsReadAt_ >= 60) reloadSettings();
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // Window events count as input only in the cases below that say so; moving the window, for
    // one, does not end a menu's idle rate.
    if (event.type != SDL_WINDOWEVENT && event.type != SDL_QUIT) hadInput_ = true;
    switch (event.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) rememberWindow(true);
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
            event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          // What the window showed may be lost or have the wrong size, so the next frame is drawn
          // even if nothing in it has changed.
          hadInput_ = true;
          redrawNeeded_ = true;
        }
        // As a phone sent to the background: the game pauses.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !options_.screenshot) {
          impl_->input.focusChanged(false);
          hadInput_ = true;
        }
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          impl_->input.focusChanged(true);
          hadInput_ = true;
        }
        break;
      case SDL_MOUSEBUTTONUP:
        // A press and release close together is a tap, which text links take.
        if (!adUp && event.button.button == SDL_BUTTON_LEFT && pointerDownAt_) {
          const engine::Vector2 at =
              toGame(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
          // A press at (100, 100) released at (106, 108) has moved 10 and counts as a tap. It
          // waits in `taps_` until the engine's next frame begins.
          if (engine::Vector2::distance(at, *pointerDownAt_) <= 12) taps_.push_back(at);
        }
        pointerDownAt_.reset();
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (!adUp && event.button.button == SDL_BUTTON_LEFT)
          pointerDownAt_ =
              toGame(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
        if (adUp && event.button.button == SDL_BUTTON_LEFT) {
          const AdLayout layout = layoutAds(ads, pixelSize());
          const engine::Vector2 at =
              toGame(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
          // While the layout has no close button, a click on the ad does nothing here.
          if (layout.closeButton && layout.closeButton->contains(at)) {
            auto& sdk = platform::AdMediation::instance();
            if (ads.fullScreen->kind == platform::AdKind::RewardedVideo)
              sdk.closeRewardedVideo();
            else
              sdk.closeInterstitial();
          }
        }
        break;
      default:
        break;
    }
    // Events dealt with above come through here as well, clicks included, which is why the mapper
    // is told beforehand whether an ad blocks the pointer.
    switch (impl_->input.handle(event, windowSize(), drawableSize(), origin)) {
      case InputMapper::Action::ToggleFullscreen:
        toggleFullscreen();
        break;
      case InputMapper::Action::Screenshot:
        // Nothing is saved yet. In the next engine frame `render` draws and reads the picture
        // back, and `advance` then writes the file.
        saveRequested_ = true;
        requestCapture();
        break;
      case InputMapper::Action::None:
        break;
    }
  }
  impl_->input.update();
  return open;
}

void Frontend::advance(float dt) {
  const engine::Vector2 px = pixelSize();
  // The sizes are handed over before the engine's frame, so that UI and cameras work in it with
  // the window as it is now.
  engine::uiEvents(engine_).setScreenSize(px);
  syncCameras(static_cast<int>(px.x), static_cast<int>(px.y));
  engine_.advanceFrame(dt);
  if (saveRequested_ && !capture_.empty()) {
    saveRequested_ = false;
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof name, "broadside-%Y%m%d-%H%M%S.png", &local);
    const std::filesystem::path file = screenshotFolder() / name;
    const bool saved = savePng(capture_, file);
    if (saved)
      engine::log::info("desktop: screenshot saved to " + file.string());
    else
      engine::log::error("desktop: cannot write the screenshot " + file.string());
    // The log may go to a file: say it on screen too.
    notice_ = saved ? "Screenshot saved: " + file.filename().string() : "The screenshot could not be saved";
    // This frame is already drawn, so the note first appears in the next one. Its coming and going
    // change the UI's vertices, which is enough to get an otherwise still screen drawn again.
    noticeUntil_ = engine_.time().realTime() + kNoticeSeconds;
  }
}

std::string Frontend::notice() const {
  return engine_.time().realTime() < noticeUntil_ ? notice_ : std::string();
}

void Frontend::present() {
  // A still frame was not drawn: the window keeps showing the last one.
  if (window_ && !stillFrame_) SDL_GL_SwapWindow(window_);
}

namespace {

// The UI covers the whole picture with something opaque.
bool worldHidden(const UiBatch& batch, int w, int h) {
  const auto& v = batch.vertices;
  // Six vertices make one quad, and its first and third are taken as opposite corners.
  for (size_t q = 0; q + 5 < v.size(); q += 6) {
    const UiVertex& a = v[q];
    const int shape = static_cast<int>(a.shape + 0.5f);
    const bool square = shape == static_cast<int>(Shape::Rect) ||
                        (shape == static_cast<int>(Shape::RoundedRect) && a.radius <= 0);
    if (!square || a.a < 0.999f || a.fillMethod != 0) continue;
    const UiVertex& c = v[q + 2];
    // Half a pixel of slack allows for rounding: at 1280 × 720, a quad from (0.3, 0) to (1279.6,
    // 720) covers the picture. One quad has to do it alone; if several cover it only together, the
    // world is drawn as usual.
    if (std::min(a.x, c.x) <= 0.5f && std::min(a.y, c.y) <= 0.5f &&
        std::max(a.x, c.x) >= static_cast<float>(w) - 0.5f &&
        std::max(a.y, c.y) >= static_cast<float>(h) - 0.5f)
      return true;
  }
  return false;
}

bool sameVertices(const UiBatch& a, const UiBatch& b) {
  // Compared byte by byte, so a difference that cannot be seen costs one redraw and nothing more.
  // Empty lists are handled apart because `data()` may be null for them, which `memcmp` does not
  // accept.
  return a.vertices.size() == b.vertices.size() &&
         (a.vertices.empty() || std::memcmp(a.vertices.data(), b.vertices.data(),
                                            a.vertices.size() * sizeof(UiVertex)) == 0);
}

// Nothing in the 3D view moves by itself: no sea, no effects, no meshes, and
// the one camera where it was.
bool worldStill(const WorldView& view, const ViewCamera& last) {
  if (!view.meshes.empty() || !view.ribbons.empty() || !view.particles.empty() ||
      !view.debugLines.empty() || view.cameras.size() > 1)
    return false;
  for (const Sea& sea : view.seas)
    if (sea.present) return false;
  if (view.cameras.empty()) return true;
  const ViewCamera& c = view.cameras.front();
  // Exact equality: the smallest movement of the camera makes the frame count as changed.
  return c.position == last.position && c.rotation.x == last.rotation.x &&
         c.rotation.y == last.rotation.y && c.rotation.z == last.rotation.z &&
         c.rotation.w == last.rotation.w;
}

}  // namespace

void Frontend::finishDrawing() {
  if (context_) glFinish();
}

std::string Frontend::rendererName() const {
  const auto* name = context_ ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : nullptr;
  return name ? name : "";
}

void Frontend::deliverTaps() {
  const std::vector<engine::Vector2> taps = std::move(taps_);
  // Emptied before the first delivery, so each tap is tried once, whether it hits a link or not.
  taps_.clear();
  for (const engine::Vector2& at : taps) tapTextLink(engine_, impl_->font, pixelSize(), at);
}

void Frontend::render() {
  if (!window_ || !impl_) return;
  const engine::Vector2 drawable = drawableSize();
  const Viewport vp = viewport();
  const int w = vp.width, h = vp.height;
  // With no area to draw into, the frame is left out altogether and neither frame counter moves.
  if (w <= 0 || h <= 0) return;
  const engine::Vector2 px{static_cast<float>(w), static_cast<float>(h)};
  const bool bars = w < static_cast<int>(drawable.x) || h < static_cast<int>(drawable.y);
  engine::Camera* camera = engine::Camera::main();
  if (camera) engine::Camera::setCurrent(camera);
  WorldView view = collectWorld(engine_);
  if (camera) engine::Camera::setCurrent(nullptr);
  const std::vector<TargetPicture> pictures = collectTargetPictures(engine_, px);

  // After the swap `batch` holds the vertices from two frames ago, so it is cleared before
  // painting; its memory is used again.
  std::swap(impl_->batch, impl_->lastBatch);
  impl_->batch.clear();
  impl_->painter.paintUi(engine_, impl_->font, px, impl_->batch);
  auto& sdk = platform::AdMediation::instance();
  impl_->painter.paintAds(sdk.screen(), impl_->font, px, sdk.config().behaviour.videoSeconds,
                          impl_->batch);
  // The figure is part of the batch, so a change in its digits also makes the frame count as
  // changed.
  if (settings_.showFrameTime && frameTimeMs_ > 0) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", frameTimeMs_);
    const float size = std::max(12.0f, 18.0f * static_cast<float>(h) / 720.0f);
    const engine::Rect box{{8, px.y - size * 1.6f}, {size * 6, size * 1.4f}};
    impl_->batch.shape(box, Shape::RoundedRect, {0, 0, 0, 0.55f}, size * 0.3f);
    impl_->batch.text(impl_->font, text, size, box, engine::TextAlignment::MiddleCentre,
                      {0.7f, 1, 0.7f, 1});
  }
  if (!notice().empty()) {
    const float size = std::max(14.0f, 24.0f * static_cast<float>(h) / 720.0f);
    const float width = std::min(px.x - 16, size * 22);
    const engine::Rect box{{(px.x - width) / 2, px.y - size * 3.2f}, {width, size * 2}};
    impl_->batch.shape(box, Shape::RoundedRect, {0.02f, 0.05f, 0.1f, 0.9f}, size * 0.4f);
    impl_->batch.text(impl_->font, notice_, size, box, engine::TextAlignment::MiddleCentre,
                      {0.99f, 0.84f, 0.3f, 1});
  }
  // A picture that cannot have changed is not drawn again (a static screen
  // then costs next to nothing).
  const bool sameArea = vp.x == impl_->lastViewport.x && vp.y == impl_->lastViewport.y &&
                        vp.width == impl_->lastViewport.width &&
                        vp.height == impl_->lastViewport.height;
  const bool hidden = worldHidden(impl_->batch, w, h);
  // A capture forces a draw, because the back buffer is undefined once it has been swapped. Behind
  // an opaque UI, movement in the world does not matter; otherwise a single camera picture in the
  // UI is enough to rule out a still frame.
  stillFrame_ = !redrawNeeded_ && !captureRequested_ && sameArea &&
                sameVertices(impl_->batch, impl_->lastBatch) &&
                (hidden || (pictures.empty() && worldStill(view, impl_->lastCamera)));
  impl_->lastViewport = vp;
  if (!view.cameras.empty()) impl_->lastCamera = view.cameras.front();
  redrawNeeded_ = false;
  if (stillFrame_) {
    ++stillFrames_;
    return;
  }

  // The back buffer keeps nothing reliable after a swap, so the bars are cleared again in every
  // drawn frame. A scissor left on would confine the clear to its rectangle.
  if (bars) {
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, static_cast<int>(drawable.x), static_cast<int>(drawable.y));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // A share of 0.75 turns a picture of 1280 × 720 into a world drawn at 960 × 540 and then
  // stretched. The lower bound of one pixel keeps a tiny window from asking for an empty target.
  const float share = std::clamp(impl_->scene.quality().resolutionScale, 0.25f, 1.0f);
  const int sw = std::max(1, static_cast<int>(std::lround(w * share))),
            sh = std::max(1, static_cast<int>(std::lround(h * share)));
  if (!hidden) {
    if (camera) engine::Camera::setCurrent(camera);
    impl_->targets.drawTargets(engine_, impl_->scene, view);
    if (camera) engine::Camera::setCurrent(nullptr);
  }
  // Confines clearing and drawing to the picture, so that nothing spills onto the bars.
  glEnable(GL_SCISSOR_TEST);
  glScissor(vp.x, vp.y, w, h);
  if (hidden) {
    // The UI covers it all: the 3D view would be drawn for nothing.
  } else if (share < 1 && impl_->scaled.bind(sw, sh)) {
    // The scissor rectangle is in window pixels, while the smaller target starts at (0, 0). With a
    // left bar of 320 pixels, the test would cut off the target's first 320 columns.
    glDisable(GL_SCISSOR_TEST);
    impl_->scene.draw(view, sw, sh);
    glEnable(GL_SCISSOR_TEST);
    impl_->scaled.blitTo(vp.x, vp.y, w, h);
  } else {
    // Also the way out when the smaller target cannot be bound: the world is then drawn at full
    // resolution.
    impl_->scene.draw(view, w, h, vp.x, vp.y);
  }
  // Camera pictures in the UI (the minimap) lie under the rest of the UI.
  if (!hidden) impl_->targets.drawPictures(pictures, w, h, vp.x, vp.y);
  // Drawn at the picture's full size whatever the world's share is, so text stays sharp at low
  // quality.
  impl_->ui.draw(impl_->batch, w, h, vp.x, vp.y);
  glDisable(GL_SCISSOR_TEST);
  ++framesDrawn_;

  // Read here, before the caller presents, while the back buffer still holds this frame.
  if (captureRequested_) {
    captureRequested_ = false;
    readBack();
  }
}

void Frontend::readBack() {
  const Viewport vp = viewport();
  const int w = vp.width, h = vp.height;
  if (!context_ || w <= 0 || h <= 0) return;
  // Sized once; a reused buffer is not cleared again each time.
  readBuffer_.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  // The loop below steps through exactly w * 4 bytes a row, so the rows must arrive without
  // padding.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(vp.x, vp.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, readBuffer_.data());
  capture_.width = w;
  capture_.height = h;
  capture_.rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
  // OpenGL's rows run bottom up.
  for (int y = 0; y < h; ++y) {
    // For a height of 720, row 0 of the picture comes from row 719 of the buffer. The fourth byte
    // of each pixel, its alpha, is skipped.
    const uint8_t* src = &readBuffer_[static_cast<size_t>(h - 1 - y) * static_cast<size_t>(w) * 4];
    uint8_t* dst = &capture_.rgb[static_cast<size_t>(y) * static_cast<size_t>(w) * 3];
    for (int x = 0; x < w; ++x, src += 4, dst += 3) {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
    }
  }
}

}  // namespace desktop
