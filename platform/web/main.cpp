// Broadside in the browser. The page's address chooses what runs:
//   ?autoplay=1          the headless walk's scripted player plays (steady
//                        1/60 s frames; &speed=N engine frames per drawn one)
//   &level= &ship= &consent= &ads=   as the desktop program's options
//   ?monkey=1&seed=S&steps=N   the random-play tester, headless in the page
//                        (its own data, never the player's), result in the log
//   ?noaudio=1           without sound
//   ?bench=N             N ships over the sea and a HUD, for frame times

#include <emscripten.h>
#include <fmt/core.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "app/game_setup.h"
#include "app/monkey.h"
#include "app/scripted_player.h"
#include "combat/ship_controller.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/scenes.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/store/browser_store.h"
#include "engine/store/memory_store.h"
#include "engine/ui/ui_events.h"
#include "framework/saved_keys.h"
#include "gameflow/game_controller.h"
#include "platform/ads/ad_mediation.h"
#include "platform/render/gl.h"
#include "engine/app/standard_systems.h"
#include "platform/render/bench_scene.h"
#include "platform/web/browser_input.h"
#include "platform/web/frontend.h"
#include "platform/web/local_storage.h"

namespace {

// clang-format off
EM_JS(char*, js_query, (), {
  const text = window.location.search || "";
  const size = lengthBytesUTF8(text) + 1;
  const buffer = _malloc(size);
  stringToUTF8(text, buffer, size);
  return buffer;
});
EM_JS(void, js_message, (const char* text), {
  if (typeof broadsideMessage === "function") broadsideMessage(UTF8ToString(text));
});
// clang-format on

std::string decodePercent(const std::string& text) {
  // A plus sign becomes a space and %41 becomes A. A percent sign without two characters after it
  // stays as it is, so "50%" is unchanged.
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Splits the page's query into names and values: "?level=3&noaudio" gives level "3" and noaudio
// "1", since a bare name counts as switched on. If a name is repeated, the last one wins.
std::map<std::string, std::string> queryParameters() {
  char* raw = js_query();
  std::string query = raw ? raw : "";
  std::free(raw);
  std::map<std::string, std::string> out;
  if (!query.empty() && query[0] == '?') query.erase(0, 1);
  size_t at = 0;
  // After the last part `at` is one past the size, which ends the loop; a trailing & leaves an
  // empty part, which is skipped below.
  while (at <= query.size() && !query.empty()) {
    size_t end = query.find('&', at);
    if (end == std::string::npos) end = query.size();
    const std::string part = query.substr(at, end - at);
    // Parts are split before they are decoded, so an encoded & or = stays inside its value.
    const size_t eq = part.find('=');
    if (!part.empty())
      out[decodePercent(part.substr(0, eq))] =
          eq == std::string::npos ? "1" : decodePercent(part.substr(eq + 1));
    at = end + 1;
  }
  return out;
}

// The fallback is not checked against the range, so a caller can pass one outside it to tell "not
// given" from a real value, as main does for bench.
int intParameter(const std::map<std::string, std::string>& q, const char* name, int fallback,
                 int low, int high) {
  auto it = q.find(name);
  if (it == q.end()) return fallback;
  char* end = nullptr;
  const long v = std::strtol(it->second.c_str(), &end, 10);
  // The whole text has to be a number: an empty value, "12x" and a number outside the range all
  // give the fallback, with a warning in the log.
  if (end == it->second.c_str() || *end || v < low || v > high) {
    engine::log::warning(fmt::format("web: ?{}={} is not a number from {} to {}; using {}", name,
                                     it->second, low, high, fallback));
    return fallback;
  }
  return static_cast<int>(v);
}

// The front end holds a reference to the engine, so it is declared after it and would be destroyed
// before it.
struct Game {
  engine::Engine engine;
  app::Options options;
  app::GameSetup setup;
  std::unique_ptr<web::Frontend> frontend;
};
// Null until main has read the query. The exported functions below test it, since the page may
// call them earlier.
Game* game = nullptr;

}  // namespace

// For the page and its tests: what the game is doing now, as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* broadside_status() {
  // Static because the page reads the returned pointer after the call ends; the next call
  // overwrites the text.
  static std::string text;
  // The front end is missing during setup and in the random-play mode, and the answer is then an
  // empty object.
  if (!game || !game->frontend) return "{}";
  engine::Engine& e = game->engine;
  const engine::Input* in = e.system<engine::Input>();
  // The player's ship, while a level runs: what its controls ask of it.
  float steer = 0, throttle = 0;
  bool ship = false;
  // Outside a level there is no controller or no player, so ship stays false and both controls
  // read 0.
  if (GameController* controller = GameController::Instance())
    if (ShipController* player = controller->levelController.player.get()) {
      ship = true;
      steer = player->horizontalInput();
      throttle = player->verticalInput();
    }
  // Doubled braces print as single ones. With nothing saved, cash reads 0 and consent -1.
  text = fmt::format(
      "{{\"frames\":{},\"scene\":\"{}\",\"timeScale\":{},\"horizontal\":{},\"vertical1\":{},"
      "\"fingers\":{},\"width\":{},\"height\":{},\"ship\":{},\"shipSteer\":{},"
      "\"shipThrottle\":{},\"ad\":{},\"cash\":{},\"consent\":{}}}",
      game->frontend->framesDrawn(), e.scenes().activeName(), e.time().timeScale(),
      in ? in->axis("Horizontal") : 0.0f, in ? in->axis("Vertical1") : 0.0f,
      game->frontend->input().fingersDown(), game->frontend->pixelSize().x,
      game->frontend->pixelSize().y, ship, steer, throttle,
      platform::AdMediation::instance().screen().fullScreen.has_value(),
      e.store().getInt(Orvik::SavedKeys::kTotalCash, 0),
      e.store().getInt(Orvik::SavedKeys::kUserConsent, -1));
  return text.c_str();
}

// Where a UI object ("Canvas/TermsPanel/Yes") is drawn, in pixels with the
// origin bottom left, while it is shown, and whether a tap at its centre
// would reach it (nothing drawn over it takes the tap); {} when hidden.
extern "C" EMSCRIPTEN_KEEPALIVE const char* broadside_locate(const char* path) {
  static std::string text;
  text = "{}";
  if (!game || !path) return text.c_str();
  engine::SceneObject* wanted = game->engine.find(path);
  // An object that is inactive, or has an inactive parent, is reported like one that does not
  // exist.
  if (!wanted || !wanted->activeInHierarchy()) return text.c_str();
  engine::UiEvents& ui = engine::uiEvents(game->engine);
  for (const engine::UiDrawItem& item : ui.drawList()) {
    // The search goes on after a match, so an object with several draw items is reported with its
    // last one.
    if (item.object != wanted) continue;
    bool top = false;
    // Climbs from the topmost object at the centre through its parents. A label hit inside a
    // button leads up to the button and gives true; a panel lying over it that is not its child
    // leads elsewhere and gives false.
    for (engine::SceneObject* hit = ui.hitTest(item.rect.center()); hit && !top;) {
      top = hit == wanted;
      engine::Transform* parent = hit->transform().parent();
      hit = parent ? &parent->object() : nullptr;
    }
    text = fmt::format("{{\"x\":{},\"y\":{},\"w\":{},\"h\":{},\"top\":{}}}", item.rect.min.x,
                       item.rect.min.y, item.rect.size.x, item.rect.size.y, top);
  }
  return text.c_str();
}

// Median and 99th percentile of the measured frames after the first 30.
extern "C" EMSCRIPTEN_KEEPALIVE const char* broadside_frame_times() {
  static std::string text;
  if (!game || !game->frontend) return "{}";
  // A copy, so dropping and sorting below leave the front end's own list in order.
  std::vector<double> ms = game->frontend->frameTimes();
  // At 30 frames or fewer nothing would remain after the first 30 are dropped, and the lookup
  // below needs at least one.
  if (ms.size() <= 30) return "{\"frames\":0}";
  ms.erase(ms.begin(), ms.begin() + 30);
  std::sort(ms.begin(), ms.end());
  auto at = [&](double p) {
    // With 150 frames left, the median is index 75 and the 99th percentile index 148 (148.5 cut
    // down). The limit keeps the index inside the list.
    return ms[std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())))];
  };
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  text = fmt::format("{{\"frames\":{},\"median_ms\":{:.2f},\"p99_ms\":{:.2f},\"renderer\":\"{}\"}}",
                     ms.size(), at(0.5), at(0.99), renderer ? renderer : "");
  return text.c_str();
}

// Takes one of three ways: the random-play test, which ends here without a front end; the bench
// scene, without saved data; or the game, with its store and optional scripted player. The last
// two then share the front end, and main returns while animation frames carry on.
int main() {
  const auto q = queryParameters();
  game = new Game();  // lives as long as the page
  app::Options& options = game->options;
  options.dataDir = "/data";
  // A bare ?autoplay switches it on, because it reads as "1"; ?autoplay=0 switches it off.
  options.autoplay = q.count("autoplay") && q.at("autoplay") != "0";
  options.noAudio = q.count("noaudio") && q.at("noaudio") != "0";
  options.level = intParameter(q, "level", 1, 1, 10);
  options.ship = intParameter(q, "ship", -1, -1, 1000);
  // Any value other than "no" counts as yes; without the parameter the option keeps its default.
  if (q.count("consent")) options.consent = q.at("consent") == "no" ? "no" : "yes";
  if (q.count("ads")) options.ads = q.at("ads");

  if (q.count("monkey") && q.at("monkey") != "0") {
    // The lower limit of 0 keeps the seed from turning into a huge number when it is made
    // unsigned.
    options.seed = static_cast<uint64_t>(intParameter(q, "seed", 1, 0, 2147483647));
    options.steps = intParameter(q, "steps", 2000, 1, 10000000);
    const int status = app::runMonkey(options);
    js_message(status == 0 ? "The random-play tester found nothing wrong."
                           : "The random-play tester found a fault: see the log.");
    return status;
  }

  web::Options front;
  front.noAudio = options.noAudio;
  // Here -1 means no bench was asked for, while ?bench=0 runs the scene with no ships.
  const int benchShips = intParameter(q, "bench", -1, 0, 1000);
  if (benchShips >= 0) {
    front.noAudio = true;
    // Without this no frame durations are kept, and broadside_frame_times would report 0 frames.
    front.measure = true;
    engine::installStandardSystems(game->engine);
    desktop::buildBenchScene(game->engine, benchShips);
  } else {
    // The store is chosen before setUpGame, which receives it inside setup. The memory store lets
    // the game run without local storage.
    if (auto storage = web::openLocalStorage()) {
      game->setup.store = std::make_unique<engine::BrowserStore>(std::move(storage));
    } else {
      engine::log::error(
          "web: this browser keeps no local storage; progress lasts this visit only");
      js_message("This browser keeps no saved data here: progress lasts this visit only.");
      game->setup.store = std::make_unique<engine::MemoryStore>();
    }
    if (auto error = app::setUpGame(game->engine, options, game->setup)) {
      engine::log::error("Broadside cannot start: " + *error);
      js_message(("Broadside cannot start: " + *error).c_str());
      return 1;
    }
    if (options.autoplay) {
      // Comes after a successful setup because it dereferences setup.content.
      app::addScriptedPlayer(game->engine, options, *game->setup.content);
      front.fixedStep = true;
      // The default of 4 steps of 1/60 s per animation frame plays at four times real speed on a
      // 60 Hz display.
      front.framesPerTick = intParameter(q, "speed", 4, 1, 60);
    }
  }
  game->frontend = std::make_unique<web::Frontend>(game->engine, front);
  // open has already put its own message on the page when it fails.
  if (!game->frontend->open()) return 1;
  game->frontend->run();
  return 0;
}
