/*
 * Turns colour tags in a label into runs of byte offsets over the text without its tags.
 * `colourRuns` walks the tagged text once, keeping a stack of open colours whose values
 * `parseColour` reads, and `colourAt` then looks up one shown character in the result.
 */
#include "platform/render/rich_text_colours.h"

#include <array>
#include <cctype>
#include <string>
#include <utility>

#include "engine/ui/text.h"

namespace desktop {

namespace {

using engine::Color;

// Gives -1 for a character that is no hex digit, which `parseColour` tests before it computes a
// channel.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::optional<Color> parseColour(std::string_view value) {
  if (!value.empty() && value.front() == '#') {
    std::string_view hex = value.substr(1);
    for (char c : hex)
      if (hexDigit(c) < 0) return std::nullopt;
    // One digit is doubled by the factor 17, so "8" means "88": 8 * 17 = 136, the same as 8 * 16 +
    // 8. That way "f" reaches the full 255.
    auto channel = [&](size_t i, size_t width) {
      if (width == 1) return static_cast<float>(hexDigit(hex[i]) * 17) / 255.0f;
      return static_cast<float>(hexDigit(hex[i]) * 16 + hexDigit(hex[i + 1])) / 255.0f;
    };
    if (hex.size() == 3 || hex.size() == 4) {
      Color c{channel(0, 1), channel(1, 1), channel(2, 1), 1};
      if (hex.size() == 4) c.a = channel(3, 1);
      return c;
    }
    if (hex.size() == 6 || hex.size() == 8) {
      Color c{channel(0, 2), channel(2, 2), channel(4, 2), 1};
      if (hex.size() == 8) c.a = channel(6, 2);
      return c;
    }
    return std::nullopt;
  }
  std::string name(value);
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::pair<std::string_view, Color> kNames[] = {
      {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
      {"blue", {0, 0, 1, 1}},          {"yellow", {1, 0.92f, 0.016f, 1}},
      {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
      {"orange", {1, 0.65f, 0, 1}},    {"cyan", {0, 1, 1, 1}},
      {"aqua", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},
      {"purple", {0.5f, 0, 0.5f, 1}},  {"brown", {0.65f, 0.16f, 0.16f, 1}},
      {"lime", {0, 1, 0, 1}},          {"navy", {0, 0, 0.5f, 1}},
      {"maroon", {0.5f, 0, 0, 1}},     {"olive", {0.5f, 0.5f, 0, 1}},
      {"teal", {0, 0.5f, 0.5f, 1}},    {"silver", {0.75f, 0.75f, 0.75f, 1}},
  };
  for (const auto& [known, colour] : kNames)
    if (known == name) return colour;
  return std::nullopt;
}

std::vector<ColourRun> colourRuns(std::string_view text) {
  std::vector<ColourRun> runs;
  // The colour in force, innermost last; empty optional: "as outside".
  std::vector<std::optional<Color>> stack;
  std::string shown;
  auto current = [&]() -> std::optional<Color> {
    // Looks past entries with an unknown colour to the nearest outer one that has a colour.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
      if (*it) return *it;
    return std::nullopt;
  };
  auto extend = [&](size_t at) {
    std::optional<Color> c = current();
    if (!c) return;
    // Neighbours of one colour share a run: "<color=red>ab</color>" gives a single run [0, 2).
    if (!runs.empty() && runs.back().end == at && runs.back().color == *c)
      runs.back().end = at + 1;
    else
      runs.push_back({at, at + 1, *c});
  };
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '<')
      if (auto tag = engine::readRichTextTag(text, i)) {
        if (tag->name == "color") {
          // An unknown colour is pushed too, as an empty entry, so that its closing tag removes
          // that entry and not the colour outside it.
          if (!tag->closing)
            stack.push_back(parseColour(tag->value));
          else if (!stack.empty())
            stack.pop_back();
        }
        i += tag->length;
        continue;
      }
    // A '<' that starts no readable tag gets here and counts as a shown character. The offset is
    // taken before the push, so it is this byte's own index.
    extend(shown.size());
    shown.push_back(text[i++]);
  }
  // Offsets are only good if both readings agree on the shown text.
  if (shown != engine::parseRichText(text).shown) return {};
  return runs;
}

Color colourAt(const std::vector<ColourRun>& runs, size_t index, Color base) {
  // Runs do not overlap, so the first match is the only one.
  for (const ColourRun& run : runs)
    if (index >= run.begin && index < run.end)
      return {run.color.r, run.color.g, run.color.b, run.color.a * base.a};
  return base;
}

}  // namespace desktop
