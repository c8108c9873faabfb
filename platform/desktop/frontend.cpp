#include "platform/desktop/frontend.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <chrono>
#include <ctime>
#include <system_error>

#include "engine/audio/audio_system.h"
#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/store/data_dir.h"
#include "engine/ui/ui_events.h"
#include "platform/ads/ad_mediation.h"
#include "platform/render/camera_source.h"
#include "platform/render/font.h"
#include "platform/desktop/input_mapper.h"
#include "platform/sound/openal_device.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/ui_painter.h"
#include "platform/render/ui_renderer.h"
#include "platform/render/world_view.h"
#include "platform/render/minimap_pass.h"

namespace desktop {

namespace {

// Draws in the engine's drawing phase, after every other system's.
class RenderHook : public engine::EngineSystem {
 public:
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
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  return stbi_write_png(file.string().c_str(), picture.width, picture.height, 3, picture.rgb.data(),
                        picture.width * 3) != 0;
}

struct Frontend::Impl {
  explicit Impl(engine::Engine& engine) : input(engine) {}
  Font font;
  SceneRenderer scene;
  TargetPass targets;
  UiRenderer ui;
  UiPainter painter;
  UiBatch batch;
  InputMapper input;
  RenderHook* hook = nullptr;
};

Frontend::Frontend(engine::Engine& engine, const Options& options)
    : engine_(engine), options_(options), impl_(std::make_unique<Impl>(engine)) {}

Frontend::~Frontend() {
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
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0 && SDL_Init(SDL_INIT_VIDEO) != 0) {
    engine::log::error(std::string("desktop: no display: ") + SDL_GetError());
    return false;
  }
  sdlStarted_ = true;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Broadside", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options_.width, options_.height, flags);
  if (!window_) {
    engine::log::error(std::string("desktop: no window: ") + SDL_GetError());
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_ || SDL_GL_MakeCurrent(window_, context_) != 0) {
    engine::log::error(std::string("desktop: no OpenGL 3.3 core context: ") + SDL_GetError());
    return false;
  }
  if (epoxy_gl_version() < 33) {
    engine::log::error("desktop: OpenGL 3.3 is needed, the driver offers " +
                       std::to_string(epoxy_gl_version() / 10) + "." +
                       std::to_string(epoxy_gl_version() % 10));
    return false;
  }
  // Screenshot runs go as fast as they can.
  SDL_GL_SetSwapInterval(options_.vsync && !options_.screenshot ? 1 : 0);

  impl_->font.load(kFontFile);
  if (!impl_->scene.init() || !impl_->ui.init(impl_->font) || !impl_->targets.init()) return false;

  // Made before the first frame: systems cannot be added while the engine
  // walks them.
  engine::input(engine_);
  engine::uiEvents(engine_);
  engine::audio(engine_).setDevice(openAudioDevice(options_.noAudio));
  impl_->hook = engine_.system<RenderHook>();
  if (!impl_->hook) {
    auto hook = std::make_unique<RenderHook>();
    impl_->hook = hook.get();
    engine_.addSystem(std::move(hook));
  }
  impl_->hook->frontend = this;
  return true;
}

engine::Vector2 Frontend::pixelSize() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return {static_cast<float>(w), static_cast<float>(h)};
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
}

std::filesystem::path Frontend::screenshotFolder() const {
  std::error_code ec;
  std::filesystem::path dir =
      options_.dataDir.empty() ? engine::defaultDataDirectory() : options_.dataDir;
  std::filesystem::create_directories(dir, ec);
  if (!ec && std::filesystem::is_directory(dir, ec)) return dir;
  return std::filesystem::current_path(ec);
}

bool Frontend::pumpEvents() {
  bool open = true;
  const platform::AdScreen ads = platform::AdMediation::instance().screen();
  const bool adUp = ads.fullScreen.has_value();
  impl_->input.setPointerBlocked(adUp);
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
        // As a phone's back button would: the game pauses, unless it already
        // stands still.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && !options_.screenshot &&
            engine_.time().timeScale() > 0)
          impl_->input.tapEscape();
        break;
      case SDL_MOUSEBUTTONUP:
        // A press and release close together is a tap, which text links take.
        if (!adUp && event.button.button == SDL_BUTTON_LEFT && pointerDownAt_) {
          const engine::Vector2 at =
              InputMapper::toPixels(static_cast<float>(event.button.x),
                                    static_cast<float>(event.button.y), windowSize(), pixelSize());
          if (engine::Vector2::distance(at, *pointerDownAt_) <= 12) taps_.push_back(at);
        }
        pointerDownAt_.reset();
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (!adUp && event.button.button == SDL_BUTTON_LEFT)
          pointerDownAt_ =
              InputMapper::toPixels(static_cast<float>(event.button.x),
                                    static_cast<float>(event.button.y), windowSize(), pixelSize());
        if (adUp && event.button.button == SDL_BUTTON_LEFT) {
          const AdLayout layout = layoutAds(ads, pixelSize());
          const engine::Vector2 at =
              InputMapper::toPixels(static_cast<float>(event.button.x),
                                    static_cast<float>(event.button.y), windowSize(), pixelSize());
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
    switch (impl_->input.handle(event, windowSize(), pixelSize())) {
      case InputMapper::Action::ToggleFullscreen:
        toggleFullscreen();
        break;
      case InputMapper::Action::Screenshot:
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
    if (savePng(capture_, file))
      engine::log::info("desktop: screenshot saved to " + file.string());
    else
      engine::log::error("desktop: cannot write the screenshot " + file.string());
  }
}

void Frontend::present() {
  if (window_) SDL_GL_SwapWindow(window_);
}

void Frontend::finishDrawing() {
  if (context_) glFinish();
}

std::string Frontend::rendererName() const {
  const auto* name = context_ ? reinterpret_cast<const char*>(glGetString(GL_RENDERER)) : nullptr;
  return name ? name : "";
}

void Frontend::deliverTaps() {
  const std::vector<engine::Vector2> taps = std::move(taps_);
  taps_.clear();
  for (const engine::Vector2& at : taps) tapTextLink(engine_, impl_->font, pixelSize(), at);
}

void Frontend::render() {
  if (!window_ || !impl_) return;
  const engine::Vector2 px = pixelSize();
  const int w = static_cast<int>(px.x), h = static_cast<int>(px.y);
  if (w <= 0 || h <= 0) return;
  engine::Camera* camera = engine::Camera::main();
  if (camera) engine::Camera::setCurrent(camera);
  WorldView view = collectWorld(engine_);
  impl_->targets.drawTargets(engine_, impl_->scene, view);
  impl_->scene.draw(view, w, h);
  if (camera) engine::Camera::setCurrent(nullptr);
  // Camera pictures in the UI (the minimap) lie under the rest of the UI.
  impl_->targets.drawPictures(collectTargetPictures(engine_, px), w, h);

  impl_->batch.clear();
  impl_->painter.paintUi(engine_, impl_->font, px, impl_->batch);
  auto& sdk = platform::AdMediation::instance();
  impl_->painter.paintAds(sdk.screen(), impl_->font, px, sdk.config().behaviour.videoSeconds,
                          impl_->batch);
  impl_->ui.draw(impl_->batch, w, h);
  ++framesDrawn_;

  if (captureRequested_) {
    captureRequested_ = false;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    capture_.width = w;
    capture_.height = h;
    capture_.rgb.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 3);
    // OpenGL's rows run bottom up.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* src = &rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4];
        uint8_t* dst = &capture_.rgb[(static_cast<size_t>(y) * w + x) * 3];
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
      }
  }
}

}  // namespace desktop
