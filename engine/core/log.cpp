/*
 * Turns each log call into a LogLine and sends it down one path: the innermost live capture takes
 * it, otherwise muting drops it, otherwise it is printed to the info file, stderr or both. Colour
 * tags stay in the line until it is printed, when one tag scanner serves both stripping them and
 * turning them into ANSI escapes. The capture, the mute flag and the info file are process-wide
 * state, so a change affects every later line.
 */
#include "engine/core/log.h"

#include <unistd.h>

#include <cstdio>

#include "engine/core/scene_object.h"

namespace engine {

namespace {
LogCapture* g_capture = nullptr;
bool g_muted = false;
std::FILE* g_infoFile = nullptr;

struct ColorName {
  std::string_view name;
  const char* ansi;
};
constexpr ColorName kColors[] = {
    {"red", "\x1b[31m"},     {"green", "\x1b[32m"}, {"yellow", "\x1b[33m"}, {"blue", "\x1b[34m"},
    {"magenta", "\x1b[35m"}, {"cyan", "\x1b[36m"},  {"white", "\x1b[37m"},  {"orange", "\x1b[33m"},
    {"black", "\x1b[30m"},   {"grey", "\x1b[90m"},  {"gray", "\x1b[90m"},
};

// Walks `text`, handing plain runs and tags to the callbacks.
template <class OnText, class OnOpen, class OnClose>
void scanTags(std::string_view text, OnText onText, OnOpen onOpen, OnClose onClose) {
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 7, "<color=") == 0) {
      // Without a closing '>' this is not a tag: it falls through and its characters come out as
      // plain text. For "<color=red>Hi</color>", end is 10, the name is the 3 characters from 7,
      // and scanning resumes at 11.
      size_t end = text.find('>', i);
      if (end != std::string_view::npos) {
        onOpen(text.substr(i + 7, end - i - 7));
        i = end + 1;
        continue;
      }
    }
    if (text.compare(i, 8, "</color>") == 0) {
      onClose();
      i += 8;
      continue;
    }
    onText(text[i]);
    ++i;
  }
}

void write(LogLevel level, std::string_view text, const SceneObject* context) {
  // The name is copied, so a captured line stays readable after its object is destroyed.
  LogLine line{level, std::string(text), context ? context->name() : std::string()};
  dispatchLogLine(line);
}
}  // namespace

void dispatchLogLine(const LogLine& line) {
  // A capture takes the line instead of the terminal, so tests stay quiet.
  if (g_capture) {
    g_capture->lines_.push_back(line);
    return;
  }
  // Checked after the capture, so a capture still records while muted; errors are dropped here
  // too.
  if (g_muted) return;
  if (g_infoFile) {
    const std::string plain = log::stripColorTags(line.text);
    const char* tag = line.level == LogLevel::Error     ? "error: "
                      : line.level == LogLevel::Warning ? "warning: "
                                                        : "";
    if (line.context.empty())
      std::fprintf(g_infoFile, "%s%s\n", tag, plain.c_str());
    else
      std::fprintf(g_infoFile, "%s%s (%s)\n", tag, plain.c_str(), line.context.c_str());
    std::fflush(g_infoFile);
    if (line.level == LogLevel::Info) return;
  }
  // Asked once, at the first line that gets this far; later lines reuse the answer.
  static const bool tty = isatty(fileno(stderr));
  std::string shown = tty ? log::colorTagsToAnsi(line.text) : log::stripColorTags(line.text);
  const char* prefix = line.level == LogLevel::Error     ? "error: "
                       : line.level == LogLevel::Warning ? "warning: "
                                                         : "";
  if (line.context.empty())
    std::fprintf(stderr, "%s%s\n", prefix, shown.c_str());
  else
    std::fprintf(stderr, "%s%s (%s)\n", prefix, shown.c_str(), line.context.c_str());
}

namespace log {
void info(std::string_view text, const SceneObject* context) {
  write(LogLevel::Info, text, context);
}
void warning(std::string_view text, const SceneObject* context) {
  write(LogLevel::Warning, text, context);
}
void error(std::string_view text, const SceneObject* context) {
  write(LogLevel::Error, text, context);
}

std::string stripColorTags(std::string_view text) {
  std::string out;
  scanTags(
      text, [&](char c) { out += c; }, [](std::string_view) {}, [] {});
  return out;
}

std::string colorTagsToAnsi(std::string_view text) {
  std::string out;
  scanTags(
      text, [&](char c) { out += c; },
      [&](std::string_view name) {
        for (const auto& color : kColors)
          if (color.name == name) {
            out += color.ansi;
            return;
          }
        // A name not in the table turns bold, so the tag still shows and the closing reset has
        // something to end.
        out += "\x1b[1m";
      },
      [&] { out += "\x1b[0m"; });
  return out;
}

void setMuted(bool muted) { g_muted = muted; }
void setInfoFile(std::FILE* file) { g_infoFile = file; }
}  // namespace log

// Captures nest like a stack: each puts back the one before it, so they must be destroyed in
// reverse order of creation.
LogCapture::LogCapture() : previous_(g_capture) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = previous_; }

bool LogCapture::contains(std::string_view text) const {
  for (const auto& line : lines_)
    if (line.text == text) return true;
  return false;
}

bool LogCapture::containsFragment(std::string_view fragment) const {
  for (const auto& line : lines_)
    if (line.text.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace engine
