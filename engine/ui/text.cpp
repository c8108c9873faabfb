/*
 * Splits rich text into the characters shown and link ranges that index into them. parseRichText
 * walks the source, dropping each tag readRichTextTag accepts and copying everything else. The
 * Text methods parse again on every call, so results follow the current text, and a tap passes the
 * id of the link it finds to the listeners.
 */
#include "engine/ui/text.h"

#include <array>

#include "engine/core/scene_object.h"

namespace engine {

namespace {

constexpr std::array<std::string_view, 10> kTagNames = {"b",   "i",    "u",     "s",    "sub",
                                                        "sup", "mark", "color", "size", "link"};

bool isKnownTag(std::string_view name) {
  for (std::string_view known : kTagNames)
    if (known == name) return true;
  return false;
}

}  // namespace

std::optional<RichTextTag> readRichTextTag(std::string_view text, size_t at) {
  size_t close = text.find('>', at);
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view body = text.substr(at + 1, close - at - 1);
  RichTextTag tag;
  tag.length = close - at + 1;
  if (!body.empty() && body.front() == '/') {
    tag.closing = true;
    body.remove_prefix(1);
  }
  size_t eq = body.find('=');
  tag.name = body.substr(0, eq);
  if (eq != std::string_view::npos) {
    // A closing tag with a value is rejected and so stays in the shown text.
    if (tag.closing) return std::nullopt;
    tag.value = body.substr(eq + 1);
    if (tag.value.size() >= 2 && (tag.value.front() == '"' || tag.value.front() == '\'') &&
        tag.value.back() == tag.value.front())
      tag.value = tag.value.substr(1, tag.value.size() - 2);
  }
  // On rejection the caller shows the '<' and moves on by one character, so a real tag later in
  // the rejected span is still found.
  if (!isKnownTag(tag.name)) return std::nullopt;
  return tag;
}

RichText parseRichText(std::string_view text) {
  RichText out;
  std::optional<TextLink> open;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '<')
      if (auto tag = readRichTextTag(text, i)) {
        if (tag->name == "link") {
          // Links do not nest: a second opening tag ends the first link here, and a stray closing
          // tag is dropped without effect.
          if (open) {
            open->end = out.shown.size();
            out.links.push_back(std::move(*open));
            open.reset();
          }
          if (!tag->closing) open = TextLink{std::string(tag->value), out.shown.size(), 0};
        }
        i += tag->length;
        continue;
      }
    out.shown.push_back(text[i++]);
  }
  if (open) {
    open->end = out.shown.size();
    out.links.push_back(std::move(*open));
  }
  return out;
}

std::string Text::shownText() const { return richText ? parseRichText(text).shown : text; }

std::vector<TextLink> Text::links() const {
  if (!richText) return {};
  return parseRichText(text).links;
}

std::optional<TextLink> Text::linkAt(size_t index) const {
  // The end is exclusive: a four-character label after three shown characters has begin 3 and end
  // 7, so index 7 misses.
  for (TextLink& link : links())
    if (index >= link.begin && index < link.end) return std::move(link);
  return std::nullopt;
}

bool Text::tapCharacter(size_t index) {
  if (!isActiveAndEnabled()) return false;
  auto link = linkAt(index);
  if (!link) return false;
  linkClick_.invoke(link->id);
  return true;
}

bool Text::tapLink(std::string_view id) {
  if (!isActiveAndEnabled()) return false;
  // When ids repeat, the first link in text order is the one reported.
  for (const TextLink& link : links())
    if (link.id == id) {
      linkClick_.invoke(link.id);
      return true;
    }
  return false;
}

}  // namespace engine
