#pragma once
// Services of the running application: quitting and opening web addresses.
//
// Headless (the default) nothing leaves the process: a quit is a request the
// loop reads, an address is only recorded. Otherwise addresses go to the
// desktop's opener (`xdg-open`), started without a shell with the address as
// its one argument.

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"

namespace engine {

// An absolute http or https address with a host and no NUL character.
bool isWebAddress(std::string_view url);

class Application : public EngineSystem {
 public:
  Application() = default;
  ~Application() override;
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  // Opens `url` when it is a web address, otherwise logs and refuses; returns
  // whether it was accepted. Accepted addresses are recorded either way.
  bool openUrl(std::string_view url);
  const std::vector<std::string>& openedUrls() const { return openedUrls_; }

  bool headless() const { return headless_; }
  void setHeadless(bool headless) { headless_ = headless; }
  // The program given the address; found on PATH unless it contains a '/'.
  const std::string& opener() const { return opener_; }
  void setOpener(std::string program) { opener_ = std::move(program); }

  // Collects openers that have ended, without waiting.
  void endOfFrame() override { reapFinished(); }
  // Waits for every opener started so far; for tests and shut-down.
  void waitForOpeners();
  int runningOpeners() const { return static_cast<int>(children_.size()); }

 private:
  void reapFinished();
  bool quitRequested_ = false;
  bool headless_ = true;
  std::string opener_ = "xdg-open";
  std::vector<std::string> openedUrls_;
  std::vector<pid_t> children_;
};

// The engine's application services, made on first use.
Application& application(Engine& engine = Engine::current());

}  // namespace engine
