/*
 * Runs the engine inside a web page. Browser callbacks hand touches, mouse, wheel and keys to the
 * input object as they arrive, while each animation frame goes through tick to frame, which fits
 * the canvas to the page, reads gamepads and advances the engine. The engine then calls back
 * through a hook system, which passes taps on before the frame and draws the world, UI and ads at
 * its end. open must return true before run is called. Pointer positions, ad layout, cameras and
 * drawing share one pixel size, with the origin at the bottom left.
 */
#include "platform/web/frontend.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "engine/app/application.h"
#include "engine/audio/audio_system.h"
#include "engine/camera/camera.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/ui_events.h"
#include "platform/ads/ad_mediation.h"
#include "platform/render/camera_source.h"
#include "platform/render/font.h"
#include "platform/render/gl.h"
#include "platform/render/scene_renderer.h"
#include "platform/render/ui_painter.h"
#include "platform/render/ui_renderer.h"
#include "platform/render/world_view.h"
#include "platform/sound/openal_device.h"
#include "platform/web/browser_input.h"

namespace web {

namespace {

constexpr const char* kCanvas = "#canvas";

// clang-format off
EM_JS(void, js_open_in_new_tab, (const char* url), {
  window.open(UTF8ToString(url), "_blank", "noopener");
});
// The page may leave this function out; the message is then dropped without an error.
EM_JS(void, js_show_message, (const char* text), {
  if (typeof broadsideMessage === "function") broadsideMessage(UTF8ToString(text));
});
EM_JS(void, js_first_frame_drawn, (), {
  if (typeof broadsideFirstFrame === "function") broadsideFirstFrame();
});
// clang-format on

// Draws in the engine's drawing phase, after every other system's.
class RenderHook : public engine::EngineSystem {
 public:
  Frontend* frontend = nullptr;
  int order() const override { return 1000; }
  void beforeFrame() override {
    if (frontend) frontend->beforeFrame();
  }
  void draw() override {
    if (frontend) frontend->render();
  }
};

// Turns CSS pixels counted from the top into canvas pixels counted from the bottom; the added half
// aims at the middle of a CSS pixel. With ratio 2 and a canvas 720 pixels high, clientY 10 gives
// 720 - 21 = 699. Client coordinates start at the viewport's top left corner, so the canvas has to
// start there too.
engine::Vector2 pixelsOf(Frontend& f, double clientX, double clientY) {
  const double ratio = emscripten_get_device_pixel_ratio();
  return {static_cast<float>((clientX + 0.5) * ratio),
          f.pixelSize().y - static_cast<float>((clientY + 0.5) * ratio)};
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* event, void* data) {
  auto* f = static_cast<Frontend*>(data);
  BrowserInput::Phase phase = BrowserInput::Phase::Move;
  if (type == EMSCRIPTEN_EVENT_TOUCHSTART) phase = BrowserInput::Phase::Down;
  if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL)
    phase = BrowserInput::Phase::Up;
  for (int i = 0; i < event->numTouches; ++i) {
    const EmscriptenTouchPoint& t = event->touches[i];
    // The event also lists fingers that did not change. Passing them on would give them this
    // event's phase, so lifting one finger would lift those still down.
    if (!t.isChanged) continue;
    f->input().touch(static_cast<int>(t.identifier), phase,
                     pixelsOf(*f, static_cast<double>(t.clientX), static_cast<double>(t.clientY)));
  }
  return EM_TRUE;  // no page scrolling or zooming, and no imitated mouse events
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* event, void* data) {
  auto* f = static_cast<Frontend*>(data);
  // Presses and releases count for the left button (0) only. A move is let through whatever this
  // field holds, since no button changes in it.
  if (event->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
  BrowserInput::Phase phase = BrowserInput::Phase::Move;
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) phase = BrowserInput::Phase::Down;
  if (type == EMSCRIPTEN_EVENT_MOUSEUP) phase = BrowserInput::Phase::Up;
  f->input().mouse(phase, pixelsOf(*f, static_cast<double>(event->clientX),
                                   static_cast<double>(event->clientY)));
  return EM_FALSE;
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* event, void* data) {
  // The page's delta counts down the page in pixels; the engine's, notches up.
  const double notches =
      event->deltaMode == DOM_DELTA_PIXEL ? event->deltaY / 100.0 : event->deltaY;
  // A pixel delta of 100 is one notch and arrives as -1; a delta in lines is not divided, so 3
  // lines arrive as -3.
  static_cast<Frontend*>(data)->input().wheel(static_cast<float>(-notches));
  return EM_TRUE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* event, void* data) {
  // A held key is already down for the game, so its repeats stop here and the page does not act on
  // them either.
  if (event->repeat) return EM_TRUE;
  // The code names the key's place on the keyboard, not its character, so the layout in use does
  // not change the controls.
  const std::string code = event->code;
  // The game gets the key whatever is returned below; true only holds back the page's own action,
  // such as scrolling on Space or moving the focus on Tab.
  static_cast<Frontend*>(data)->input().key(code, type == EMSCRIPTEN_EVENT_KEYDOWN);
  // The page keeps its own keys (reload, full screen, developer tools).
  return code.rfind("Arrow", 0) == 0 || code == "Space" || code == "Tab" || code == "Backspace";
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* data) {
  auto* f = static_cast<Frontend*>(data);
  // As focus loss in the desktop window: the "Pause" button is held while the
  // tab is hidden, so play pauses and nothing takes it for Back.
  engine::input(f->engine()).setButton("Pause", event->hidden != 0);
  return EM_FALSE;
}

void tick(void* data) {
  // Set on the first call, so the first frame lasts about zero seconds instead of the time since
  // the page loaded.
  static double last = emscripten_get_now();
  const double now = emscripten_get_now();
  // Animation frames stop while the tab is hidden. After 5 seconds away the game moves on by 0.1
  // s, not by 5.
  const double dt = std::clamp((now - last) / 1000.0, 0.0, 0.1);
  last = now;
  static_cast<Frontend*>(data)->frame(dt);
}

}  // namespace

struct Frontend::Impl {
  desktop::Font font;
  desktop::SceneRenderer scene;
  desktop::UiRenderer ui;
  desktop::UiPainter painter;
  desktop::UiBatch batch;
  // Borrowed: the engine owns the hook once addSystem has taken it. Null until open gets that far.
  RenderHook* hook = nullptr;
};

Frontend::Frontend(engine::Engine& engine, const Options& options)
    : engine_(engine),
      options_(options),
      input_(std::make_unique<BrowserInput>(engine)),
      impl_(std::make_unique<Impl>()) {}

Frontend::~Frontend() {
  // The engine keeps the hook after this object is gone; with the pointer cleared, its phases do
  // nothing.
  if (impl_->hook) impl_->hook->frontend = nullptr;
}

// The context must be current before the renderers are set up, because their shaders are compiled
// in it. A failure in either step returns before the hook and the callbacks are installed, and
// shows its message on the page.
bool Frontend::open() {
  resize();
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  // An opaque canvas: the page behind does not show through where drawing leaves alpha below 1.
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.antialias = EM_TRUE;
  attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  context_ = emscripten_webgl_create_context(kCanvas, &attributes);
  if (context_ <= 0 ||
      emscripten_webgl_make_context_current(context_) != EMSCRIPTEN_RESULT_SUCCESS) {
    engine::log::error("web: this browser offers no WebGL 2");
    js_show_message("This browser cannot show the game: it offers no WebGL 2.");
    return false;
  }
  impl_->font.load(desktop::kFontFile);
  if (!impl_->scene.init() || !impl_->ui.init(impl_->font)) {
    js_show_message("The game's shaders did not compile in this browser.");
    return false;
  }

  // Made before the first frame: systems cannot be added while the engine
  // walks them.
  engine::input(engine_);
  engine::uiEvents(engine_);
  engine::application(engine_);
  engine::audio(engine_).setDevice(desktop::openAudioDevice(options_.noAudio));
  auto hook = std::make_unique<RenderHook>();
  impl_->hook = hook.get();
  hook->frontend = this;
  engine_.addSystem(std::move(hook));

  // The callbacks get this pointer back as their data, so the Frontend has to stay at one address
  // while they are set.
  emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, onTouch);
  emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, onTouch);
  emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, onTouch);
  emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, onTouch);
  emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, onMouse);
  // Moves and releases are watched on the whole window, presses on the canvas alone. A drag that
  // leaves the canvas goes on, and its release is not lost, which would leave the button held.
  emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onMouse);
  emscripten_set_wheel_callback(kCanvas, this, EM_TRUE, onWheel);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, onKey);
  emscripten_set_visibilitychange_callback(this, EM_TRUE, onVisibility);
  return true;
}

void Frontend::resize() {
  double cssWidth = 0, cssHeight = 0;
  emscripten_get_element_css_size(kCanvas, &cssWidth, &cssHeight);
  const double ratio = emscripten_get_device_pixel_ratio();
  // Rounds to the nearest pixel: 801 CSS pixels at ratio 1.5 are 1201.5 and become 1202. A canvas
  // with no size still gets 1 by 1, so later divisions by width or height do not meet zero.
  const int w = std::max(1, static_cast<int>(cssWidth * ratio + 0.5));
  const int h = std::max(1, static_cast<int>(cssHeight * ratio + 0.5));
  // Setting the size clears a canvas even when the value is the same, so it is done on a change.
  // Before the first drawn frame it is done regardless: pixels_ starts at 1280 by 720, which could
  // match the page while the canvas element has another size.
  if (w != static_cast<int>(pixels_.x) || h != static_cast<int>(pixels_.y) || framesDrawn_ == 0)
    emscripten_set_canvas_element_size(kCanvas, w, h);
  pixels_ = {static_cast<float>(w), static_cast<float>(h)};
}

void Frontend::handleAdPresses() {
  auto& sdk = platform::AdMediation::instance();
  const platform::AdScreen ads = sdk.screen();
  // Set before the input update in the same engine frame, so presses meant for a full-screen ad do
  // not reach the game under it.
  input_->setPointerBlocked(ads.fullScreen.has_value());
  for (const engine::Vector2& at : input_->takeBlockedPresses()) {
    if (!ads.fullScreen) continue;
    const desktop::AdLayout layout = desktop::layoutAds(ads, pixels_);
    // A press outside the close button, or while the layout has none, does nothing.
    if (!layout.closeButton || !layout.closeButton->contains(at)) continue;
    if (ads.fullScreen->kind == platform::AdKind::RewardedVideo)
      sdk.closeRewardedVideo();
    else
      sdk.closeInterstitial();
  }
}

void Frontend::openNewAddresses() {
  const auto& opened = engine::application(engine_).openedUrls();
  // The counter remembers how far the list has been handled, which relies on the list only
  // growing. With 2 opened and 3 listed, only index 2 is opened now.
  for (; addressesOpened_ < opened.size(); ++addressesOpened_) {
    engine::log::info("web: opening " + opened[addressesOpened_] + " in a new tab");
    js_open_in_new_tab(opened[addressesOpened_].c_str());
  }
}

void Frontend::frame(double dt) {
  if (ended_) return;
  const double start = emscripten_get_now();
  resize();
  if (emscripten_sample_gamepad_data() == EMSCRIPTEN_RESULT_SUCCESS) {
    std::vector<BrowserInput::Pad> pads;
    for (int i = 0, n = emscripten_get_num_gamepads(); i < n; ++i) {
      EmscriptenGamepadEvent state;
      // Empty slots are skipped, so positions in pads can differ from the browser's: a lone pad in
      // slot 2 becomes pads[0].
      if (emscripten_get_gamepad_status(i, &state) != EMSCRIPTEN_RESULT_SUCCESS || !state.connected)
        continue;
      BrowserInput::Pad pad;
      // Emscripten's event has room for 64 axes and 64 buttons; the limit keeps the copy inside
      // those arrays.
      pad.axes.assign(state.axis, state.axis + std::min(state.numAxes, 64));
      pad.buttons.assign(state.analogButton, state.analogButton + std::min(state.numButtons, 64));
      pads.push_back(std::move(pad));
    }
    input_->setPads(std::move(pads));
  }
  const int frames = std::max(1, options_.framesPerTick);
  for (int i = 0; i < frames && !ended_; ++i) {
    // Faster than real time, only the last engine frame of a tick is drawn.
    drawThisFrame_ = i == frames - 1;
    handleAdPresses();
    input_->update();
    engine::uiEvents(engine_).setScreenSize(pixels_);
    desktop::syncCameras(static_cast<int>(pixels_.x), static_cast<int>(pixels_.y));
    // Each engine frame of a tick gets a full step, not a share of it: 4 fixed frames move the
    // game 4/60 s.
    engine_.advanceFrame(options_.fixedStep ? 1.0f / 60.0f : static_cast<float>(dt));
    openNewAddresses();
    if (engine::application(engine_).quitRequested()) {
      // Ends this loop as well as later ticks, so no engine frame runs after the quit.
      ended_ = true;
      js_show_message("Thanks for playing. Reload the page to play again.");
      emscripten_cancel_main_loop();
    }
  }
  if (options_.measure) {
    // WebGL's finish does not wait; reading a pixel back does.
    unsigned char pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // Covers the whole tick from the resize on, with all its engine frames, not just the drawing.
    frameTimes_.push_back(emscripten_get_now() - start);
  }
}

void Frontend::beforeFrame() {
  // Links are looked up with the same font and pixel size that render paints the UI with, so a tap
  // is matched against what was drawn.
  for (const engine::Vector2& at : input_->takeTaps())
    desktop::tapTextLink(engine_, impl_->font, pixels_, at);
  input_->deliverExtraFingers();
}

void Frontend::render() {
  if (!drawThisFrame_) return;
  const int w = static_cast<int>(pixels_.x), h = static_cast<int>(pixels_.y);
  engine::Camera* camera = engine::Camera::main();
  // The camera is current only while the world is collected and drawn. Without a main camera both
  // steps still run, with none set here.
  if (camera) engine::Camera::setCurrent(camera);
  const desktop::WorldView view = desktop::collectWorld(engine_);
  impl_->scene.draw(view, w, h);
  if (camera) engine::Camera::setCurrent(nullptr);

  impl_->batch.clear();
  impl_->painter.paintUi(engine_, impl_->font, pixels_, impl_->batch);
  auto& sdk = platform::AdMediation::instance();
  // Painted into the batch after the UI, so ads lie over it.
  impl_->painter.paintAds(sdk.screen(), impl_->font, pixels_, sdk.config().behaviour.videoSeconds,
                          impl_->batch);
  impl_->ui.draw(impl_->batch, w, h);
  // Counts drawn frames, not engine frames, and tells the page once, at the first.
  if (++framesDrawn_ == 1) js_first_frame_drawn();
}

// A rate of 0 follows the browser's animation frames, and EM_FALSE makes the call return instead
// of unwinding the caller's stack.
void Frontend::run() { emscripten_set_main_loop_arg(tick, this, 0, EM_FALSE); }

}  // namespace web
