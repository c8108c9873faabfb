#pragma once
// The engine's log: plain debug lines, optionally naming the object they concern.
// Colour tags such as "<color=green>GiveReward</color>" stay in the text; a
// terminal shows them as colours, anything else gets them stripped.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;     // as logged, colour tags included
  std::string context;  // name of the context object, empty when none
};

namespace log {

void info(std::string_view text, const SceneObject* context = nullptr);
void warning(std::string_view text, const SceneObject* context = nullptr);
void error(std::string_view text, const SceneObject* context = nullptr);

// Removes "<color=...>" and "</color>" tags, keeping the text between them.
std::string stripColorTags(std::string_view text);
// Replaces colour tags with ANSI escape sequences.
std::string colorTagsToAnsi(std::string_view text);

// Output goes to stderr unless muted or captured.
void setMuted(bool muted);
// While set, info lines go to this file instead of stderr (colour tags
// stripped); warnings and errors go to both. Null: back to stderr.
void setInfoFile(std::FILE* file);

}  // namespace log

// Records every line logged while it lives, instead of printing it; for tests.
void dispatchLogLine(const LogLine& line);

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& lines() const { return lines_; }
  // True when some line's text, tags included, equals `text`.
  bool contains(std::string_view text) const;
  // True when some line's text contains `fragment`.
  bool containsFragment(std::string_view fragment) const;
  void clear() { lines_.clear(); }

 private:
  friend void dispatchLogLine(const LogLine&);
  std::vector<LogLine> lines_;
  LogCapture* previous_;
};

}  // namespace engine
