/*
 * Checks web addresses and passes them to an external opener program, keeping the process ids it
 * starts. An id stays in children_ until reapFinished, waitForOpeners or the destructor deals with
 * it, since an ended child remains a zombie until waited for.
 */
#include "engine/app/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "engine/core/log.h"

extern char** environ;

namespace engine {

namespace {

// `prefix` must be lower case, as only `text` is folded. The cast matters because tolower is
// undefined for negative char values.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  return true;
}

}  // namespace

bool isWebAddress(std::string_view url) {
  // A NUL would cut the address short once it is passed on as a C string.
  if (url.find('\0') != std::string_view::npos) return false;
  size_t rest;
  if (startsWithNoCase(url, "https://"))
    rest = 8;
  else if (startsWithNoCase(url, "http://"))
    rest = 7;
  else
    return false;
  // A host must follow the scheme.
  return rest < url.size() && url[rest] != '/' && url[rest] != '?' && url[rest] != '#';
}

Application::~Application() {
  reapFinished();
  // Openers still running are reaped in the background rather than waited for.
  for (pid_t pid : children_)
    std::thread([pid] {
      // The thread captures only the pid, because it may outlive this object.
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
}

bool Application::openUrl(std::string_view url) {
  if (!isWebAddress(url)) {
    log::warning("Refused to open \"" + std::string(url) + "\": not an http(s) address");
    return false;
  }
  openedUrls_.emplace_back(url);
  if (headless_) return true;

  // argv needs writable, NUL-terminated strings, which a string_view does not promise.
  std::string program = opener_;
  std::string address(url);
  // The address travels as one argument vector entry: no shell ever parses it.
  char* argv[] = {program.data(), address.data(), nullptr};
  pid_t pid = 0;
  int error = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
  // posix_spawnp returns its error number. The result stays true because it means accepted, not
  // started.
  if (error != 0) {
    log::error("Could not start " + program + ": " + std::strerror(error));
    return true;
  }
  children_.push_back(pid);
  return true;
}

void Application::reapFinished() {
  std::erase_if(children_, [](pid_t pid) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    // A result of 0 means still running, so the pid is kept; ECHILD means there is nothing left to
    // wait for.
    return r == pid || (r < 0 && errno == ECHILD);
  });
}

void Application::waitForOpeners() {
  for (pid_t pid : children_) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  children_.clear();
}

Application& application(Engine& engine) {
  if (auto* existing = engine.system<Application>()) return *existing;
  auto made = std::make_unique<Application>();
  Application& ref = *made;
  engine.addSystem(std::move(made));
  return ref;
}

}  // namespace engine
