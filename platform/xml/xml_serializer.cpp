/*
 * Does the pugixml work that does not depend on the serialised type. On writing, the header's
 * templates check field names with checkName, fill elements through setText and finish with save;
 * on reading, load parses the stream, child finds elements by name and text hands out their
 * contents. No state is kept between calls, and the failures detected here are thrown as XmlError.
 */
#include "platform/xml/xml_serializer.h"

#include "engine/core/scene_object.h"

namespace platform::detail {

namespace {

bool isNameStart(unsigned char c) {
  // Bytes from 0x80 up pass without decoding, so names with UTF-8 letters outside ASCII are
  // accepted.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}

bool isNameChar(unsigned char c) {
  return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isName(std::string_view name) {
  // The first character has the stricter rule: "a2" is a name, "2a" is not. Testing for empty
  // first keeps name[0] valid.
  if (name.empty() || !isNameStart(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name)
    if (!isNameChar(static_cast<unsigned char>(c))) return false;
  return true;
}

// Appended piecewise: "<" + std::string trips a false -Wrestrict in GCC 12.
std::string describe(pugi::xml_node node) {
  std::string text = "<";
  text += node.name();
  text += '>';
  return text;
}

// No indentation and no end-of-line rewriting, so text reads back byte for byte;
// a text of spaces alone is kept as well.
constexpr unsigned kSaveFlags = pugi::format_raw;
constexpr unsigned kLoadFlags =
    (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_ws_pcdata_single;

}  // namespace

void checkName(std::string_view name) {
  if (!isName(name)) throw XmlError("\"" + std::string(name) + "\" is not an XML element name");
}

std::string_view text(pugi::xml_node node) { return node.text().get(); }

void setText(pugi::xml_node node, std::string_view value) {
  if (value.find('\0') != std::string_view::npos)
    throw XmlError("XML cannot hold the NUL character (in " + describe(node) + ")");
  // An empty value adds no text child; text() then reads the element back as an empty string.
  if (!value.empty()) node.text().set(value.data(), value.size());
}

void unreadable(pugi::xml_node node, const char* what) {
  throw XmlError(describe(node) + " holds \"" + std::string(text(node)) + "\", not " + what);
}

pugi::xml_node child(pugi::xml_node node, std::string_view name) {
  // pugixml wants a terminated string, which a string_view need not be, hence the copy. Of several
  // children with one name, the first is returned.
  pugi::xml_node found = node.child(std::string(name).c_str());
  if (found.empty()) {
    std::string where = node.type() == pugi::node_document ? "the document" : describe(node);
    throw XmlError("missing element <" + std::string(name) + "> in " + where);
  }
  return found;
}

std::string rootName(const std::type_info& type) {
  const std::string& name = engine::simpleTypeName(type);
  // A type name that is not an XML name, such as one holding '<' or a space, falls back to
  // "value".
  return isName(name) ? name : "value";
}

void save(const pugi::xml_document& document, std::ostream& stream) {
  document.save(stream, "", kSaveFlags, pugi::encoding_utf8);
  // pugixml's save returns nothing, so a failed write shows only in the stream's state.
  if (!stream) throw XmlError("the XML stream could not be written");
}

void load(pugi::xml_document& document, std::istream& stream) {
  pugi::xml_parse_result result = document.load(stream, kLoadFlags, pugi::encoding_utf8);
  if (!result)
    throw XmlError(std::string("malformed XML: ") + result.description() + " at offset " +
                   std::to_string(result.offset));
}

}  // namespace platform::detail
