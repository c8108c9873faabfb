#pragma once
// A text label. With rich text on, tags such as <b>, <color=#f00> and
// <link="id">..</link> shape the text and are not shown; links can be tapped
// and report their id through `onLinkClick`.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/events/event.h"
#include "engine/math/color.h"

namespace engine {

enum class TextAlignment {
  TopLeft,
  TopCentre,
  TopRight,
  MiddleLeft,
  MiddleCentre,
  MiddleRight,
  BottomLeft,
  BottomCentre,
  BottomRight,
};

// A link's id and its characters [begin, end) as byte offsets into the shown text.
struct TextLink {
  std::string id;
  size_t begin = 0;
  size_t end = 0;
  bool operator==(const TextLink&) const = default;
};

// One known rich-text tag as written: "<color=#ff0000>" or "</link>".
struct RichTextTag {
  bool closing = false;
  std::string_view name;
  std::string_view value;  // without its quotes
  size_t length = 0;       // characters from '<' to '>' included
};

// Reads a known tag starting at text[at] == '<'; nothing for anything else.
std::optional<RichTextTag> readRichTextTag(std::string_view text, size_t at);

struct RichText {
  std::string shown;  // the text without its tags
  std::vector<TextLink> links;
};

// Strips the known rich-text tags (b, i, u, s, sub, sup, mark, color, size,
// link); anything else between angle brackets stays as written. A link left
// open runs to the end; a link opened inside another ends the outer one.
RichText parseRichText(std::string_view text);

class Text : public Component {
 public:
  std::string text;
  int fontSize = 14;
  Color color = Color::black();
  TextAlignment alignment = TextAlignment::TopLeft;
  bool richText = true;

  // The text as drawn: without tags when rich text is on.
  std::string shownText() const;
  // Empty when rich text is off.
  std::vector<TextLink> links() const;
  // The link covering a character of the shown text.
  std::optional<TextLink> linkAt(size_t index) const;

  Event<const std::string&>& onLinkClick() { return linkClick_; }
  // A tap on a character of the shown text (the front end maps the pointer to
  // it): reports the link there, if any, while the label is active and
  // enabled; returns whether it did.
  bool tapCharacter(size_t index);
  // Reports the first link with `id`, as a tap on it would; for tests.
  bool tapLink(std::string_view id);

 private:
  Event<const std::string&> linkClick_;
};

}  // namespace engine
