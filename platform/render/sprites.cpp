/*
 * Picks the shape for a sprite name in two steps: the name is cut into lower-case words, then the
 * words are tried against an ordered table of rules, and the first rule that fits decides. A name
 * that fits no rule still gets a shape, so callers need no failure path. Nothing is kept between
 * calls but the constant table.
 */
#include "platform/render/sprites.h"

#include <cctype>
#include <string>
#include <vector>

namespace desktop {

namespace {

// "btnPlay_2", "UIButton" → {"btn", "play", "2"}, {"ui", "button"}.
std::vector<std::string> words(std::string_view name) {
  std::vector<std::string> out;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) out.push_back(word);
    word.clear();
  };
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!std::isalnum(c)) {
      flush();
      continue;
    }
    // A word that is not empty means the previous character was appended to it, so name[i - 1]
    // exists here.
    if (!word.empty()) {
      const unsigned char p = static_cast<unsigned char>(name[i - 1]);
      const bool next =
          i + 1 < name.size() && std::islower(static_cast<unsigned char>(name[i + 1]));
      if ((std::isupper(c) && (std::islower(p) || (std::isupper(p) && next))) ||
          (std::isdigit(c) != 0) != (std::isdigit(p) != 0))
        flush();
    }
    word += static_cast<char>(std::tolower(c));
  }
  flush();
  return out;
}

// The rule must start the word and leave nothing or one of the listed endings. "settings" fits
// "setting", but "adding" does not fit "ad", since "ding" is left; it goes on to "add". Likewise
// "previous" needs its own rule beside "prev".
bool matches(const std::string& word, std::string_view rule) {
  if (word.compare(0, rule.size(), rule) != 0) return false;
  std::string_view rest = std::string_view(word).substr(rule.size());
  return rest.empty() || rest == "s" || rest == "es" || rest == "ed" || rest == "ing" ||
         rest == "ings";
}

}  // namespace

Shape shapeForSprite(std::string_view name) {
  // Differs from a name without letters or digits, such as "__", which yields no words and ends as
  // a rounded rectangle.
  if (name.empty()) return Shape::Rect;
  struct Rule {
    const char* word;
    Shape shape;
  };
  // Earlier rules win: "unlock_video" is a video, "lock_star" a padlock.
  static const Rule rules[] = {
      {"crosshair", Shape::Crosshair},
      {"video", Shape::Video},
      {"reward", Shape::Video},
      {"ad", Shape::Video},
      {"ads", Shape::Video},
      {"lock", Shape::Padlock},
      {"padlock", Shape::Padlock},
      {"unlock", Shape::Padlock},
      {"star", Shape::Star},
      {"coin", Shape::Coin},
      {"cash", Shape::Coin},
      {"money", Shape::Coin},
      {"close", Shape::Cross},
      {"cross", Shape::Cross},
      {"exit", Shape::Cross},
      {"quit", Shape::Cross},
      {"check", Shape::Check},
      {"tick", Shape::Check},
      {"ok", Shape::Check},
      {"pause", Shape::Pause},
      {"play", Shape::ArrowRight},
      {"next", Shape::ArrowRight},
      {"right", Shape::ArrowRight},
      {"forward", Shape::ArrowRight},
      {"back", Shape::ArrowLeft},
      {"prev", Shape::ArrowLeft},
      {"previous", Shape::ArrowLeft},
      {"left", Shape::ArrowLeft},
      {"up", Shape::ArrowUp},
      {"down", Shape::ArrowDown},
      {"setting", Shape::Gear},
      {"gear", Shape::Gear},
      {"option", Shape::Gear},
      {"home", Shape::Home},
      {"menu", Shape::Home},
      {"sound", Shape::Speaker},
      {"speaker", Shape::Speaker},
      {"audio", Shape::Speaker},
      {"music", Shape::Note},
      {"heart", Shape::Heart},
      {"life", Shape::Heart},
      {"aim", Shape::Crosshair},
      {"target", Shape::Crosshair},
      {"plus", Shape::Plus},
      {"add", Shape::Plus},
      {"minus", Shape::Minus},
      {"ring", Shape::Ring},
      {"circle", Shape::Circle},
      {"round", Shape::Circle},
      {"knob", Shape::Circle},
      {"dot", Shape::Circle},
      {"joystick", Shape::Circle},
      {"radar", Shape::Circle},
      {"minimap", Shape::Circle},
  };
  const std::vector<std::string> ws = words(name);
  // Rules form the outer loop so that table order beats word order: "play_lock" gives the padlock
  // though "play" comes first in the name.
  for (const Rule& r : rules)
    for (const std::string& w : ws)
      if (matches(w, r.word)) return r.shape;
  return Shape::RoundedRect;
}

}  // namespace desktop
