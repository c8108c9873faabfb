/*
 * Turns a value into a tree of XML elements and back, choosing the handling of each type at
 * compile time. XmlSerializer creates or finds the root element and passes it to writeNode or
 * readNode, which call a record's own writeXml or readXml, or else the matching XmlValue
 * specialisation. Records and containers come back to the same two functions for their parts, so
 * nesting follows the types. Fields are found by element name, so a record may read them in
 * another order than it wrote them, but the names must agree.
 */
#pragma once
// XML serialisation of plain records, on pugixml.
//
// A type is serialisable (`platform::XmlSerializable<T>`) when the serialiser
// knows it — bool, numbers, enumerations, std::string, engine vectors and
// colours, std::vector and std::map of serialisable types — or when it is a
// default-constructible record that marks itself by providing
//
//   void writeXml(platform::XmlWriter& xml) const;  // xml.write("name", field) per field
//   void readXml(const platform::XmlReader& xml);   // xml.read("name", field) per field
//
// Every failure (malformed document, missing element, unreadable value, a
// value XML cannot hold) is an `XmlError`.

#include <charconv>
#include <concepts>
#include <istream>
#include <map>
#include <ostream>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"

namespace platform {

class XmlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class XmlWriter;
class XmlReader;

// How the serialiser stores a type it knows; `known` marks the ones it does.
template <class T>
struct XmlValue {
  // Specialisations set this to true, and XmlSerializable tests it; a type left with this default
  // must be an XmlRecord to be accepted.
  static constexpr bool known = false;
};

template <class T>
concept XmlRecord = std::default_initializable<T> &&
    requires(const T& in, T& out, XmlWriter& w, const XmlReader& r) {
  // Writing must work on a const object, while reading fills an existing one; this is why a record
  // must also be default-constructible.
  in.writeXml(w);
  out.readXml(r);
};

template <class T>
concept XmlSerializable = XmlRecord<T> || XmlValue<T>::known;

namespace detail {

// Element names must be XML names, or the document would not read back.
void checkName(std::string_view name);
// The view points into the document's own storage, so it must be copied if it is to outlive the
// document or a change to the node.
std::string_view text(pugi::xml_node node);
void setText(pugi::xml_node node, std::string_view value);
[[noreturn]] void unreadable(pugi::xml_node node, const char* what);
pugi::xml_node child(pugi::xml_node node, std::string_view name);
std::string rootName(const std::type_info& type);

// Declared before XmlWriter and XmlReader, which call them; the definitions follow at the end
// because they need both classes complete.
template <class T>
void writeNode(pugi::xml_node node, const T& value);
template <class T>
void readNode(pugi::xml_node node, T& value);

template <class T>
void writeNumber(pugi::xml_node node, T value) {
  // Without a precision, to_chars gives the shortest text that reads back to the same number, at
  // most 24 characters for a double, so 64 leaves ample room.
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  setText(node, std::string_view(buffer, static_cast<size_t>(end - buffer)));
}

template <class T>
void readNumber(pugi::xml_node node, T& value) {
  std::string_view s = text(node);
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // The whole text must be one number that fits T. "12abc" stops at the 'a', " 12" fails on the
  // space because from_chars skips none, and "300" is out of range for an 8-bit field.
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) unreadable(node, "a number");
}

}  // namespace detail

// Writes the fields of one record as child elements of its element.
class XmlWriter {
 public:
  explicit XmlWriter(pugi::xml_node node) : node_(node) {}

  template <XmlSerializable T>
  void write(std::string_view name, const T& value) {
    // The name is checked before the element is added, so a bad name leaves the tree as it was.
    // Writing one name twice gives two elements, of which XmlReader::read finds the first.
    detail::checkName(name);
    pugi::xml_node element = node_.append_child(std::string(name).c_str());
    detail::writeNode(element, value);
  }

 private:
  pugi::xml_node node_;
};

// Reads fields by element name; a missing element is an error.
class XmlReader {
 public:
  explicit XmlReader(pugi::xml_node node) : node_(node) {}

  template <XmlSerializable T>
  void read(std::string_view name, T& value) const {
    detail::readNode(detail::child(node_, name), value);
  }
  // Lets a record test for an optional field first, since read throws when the element is missing.
  bool has(std::string_view name) const { return !node_.child(std::string(name).c_str()).empty(); }

 private:
  pugi::xml_node node_;
};

template <>
struct XmlValue<bool> {
  static constexpr bool known = true;
  static void write(pugi::xml_node node, bool value) {
    detail::setText(node, value ? "true" : "false");
  }
  static void read(pugi::xml_node node, bool& value) {
    std::string_view s = detail::text(node);
    // Just these two spellings are accepted, so "1" or "True" is an error; the check comes first
    // and leaves value untouched on failure.
    if (s != "true" && s != "false") detail::unreadable(node, "true or false");
    value = s == "true";
  }
};

// bool is excluded because it is stored as a word. A char counts as a number here: 'A' is written
// as 65.
template <class T>
requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>) struct XmlValue<T> {
  static constexpr bool known = true;
  static void write(pugi::xml_node node, T value) { detail::writeNumber(node, value); }
  static void read(pugi::xml_node node, T& value) { detail::readNumber(node, value); }
};

template <class T>
requires std::is_enum_v<T>
struct XmlValue<T> {
  static constexpr bool known = true;
  using Underlying = std::underlying_type_t<T>;
  static void write(pugi::xml_node node, T value) {
    // The number is stored, not the enumerator's name, so renumbering an enumeration changes the
    // meaning of documents already written.
    detail::writeNumber(node, static_cast<Underlying>(value));
  }
  static void read(pugi::xml_node node, T& value) {
    Underlying raw{};
    detail::readNumber(node, raw);
    value = static_cast<T>(raw);
  }
};

template <>
struct XmlValue<std::string> {
  static constexpr bool known = true;
  static void write(pugi::xml_node node, const std::string& value) { detail::setText(node, value); }
  // Assigning copies the characters out of the document, which deserialize destroys when it
  // returns.
  static void read(pugi::xml_node node, std::string& value) { value = detail::text(node); }
};

template <>
struct XmlValue<engine::Vector2> {
  static constexpr bool known = true;
  static void write(pugi::xml_node node, const engine::Vector2& v) {
    // Wrapping the node lets the components go through the same named-field path as a record's,
    // one child element per component.
    XmlWriter w(node);
    w.write("x", v.x);
    w.write("y", v.y);
  }
  static void read(pugi::xml_node node, engine::Vector2& v) {
    XmlReader r(node);
    r.read("x", v.x);
    r.read("y", v.y);
  }
};

template <>
struct XmlValue<engine::Vector3> {
  static constexpr bool known = true;
  static void write(pugi::xml_node node, const engine::Vector3& v) {
    XmlWriter w(node);
    w.write("x", v.x);
    w.write("y", v.y);
    w.write("z", v.z);
  }
  static void read(pugi::xml_node node, engine::Vector3& v) {
    XmlReader r(node);
    r.read("x", v.x);
    r.read("y", v.y);
    r.read("z", v.z);
  }
};

template <>
struct XmlValue<engine::Color> {
  static constexpr bool known = true;
  static void write(pugi::xml_node node, const engine::Color& c) {
    XmlWriter w(node);
    w.write("r", c.r);
    w.write("g", c.g);
    w.write("b", c.b);
    w.write("a", c.a);
  }
  static void read(pugi::xml_node node, engine::Color& c) {
    XmlReader r(node);
    r.read("r", c.r);
    r.read("g", c.g);
    r.read("b", c.b);
    r.read("a", c.a);
  }
};

template <XmlSerializable T, class Allocator>
struct XmlValue<std::vector<T, Allocator>> {
  static constexpr bool known = true;
  static void write(pugi::xml_node node, const std::vector<T, Allocator>& list) {
    // T is named explicitly so that an item that comes as a proxy, as std::vector<bool> may give,
    // is converted to the element type.
    for (const auto& item : list) detail::writeNode<T>(node.append_child("item"), item);
  }
  static void read(pugi::xml_node node, std::vector<T, Allocator>& list) {
    // Old contents go first, so the result holds just what the document has; an element without
    // items gives an empty list. If an item fails to read, the ones before it remain in the list.
    list.clear();
    for (pugi::xml_node item : node.children("item")) {
      // A separate value is needed because readNode takes a T&, which an element of
      // std::vector<bool> cannot supply.
      T value{};
      detail::readNode(item, value);
      list.push_back(std::move(value));
    }
  }
};

template <XmlSerializable K, XmlSerializable V, class Compare, class Allocator>
struct XmlValue<std::map<K, V, Compare, Allocator>> {
  static constexpr bool known = true;
  static void write(pugi::xml_node node, const std::map<K, V, Compare, Allocator>& map) {
    for (const auto& [key, value] : map) {
      // Keys are stored as elements of their own rather than as element names, so a key may be
      // text that is no XML name, or a whole record.
      pugi::xml_node entry = node.append_child("entry");
      detail::writeNode(entry.append_child("key"), key);
      detail::writeNode(entry.append_child("value"), value);
    }
  }
  static void read(pugi::xml_node node, std::map<K, V, Compare, Allocator>& map) {
    map.clear();
    for (pugi::xml_node entry : node.children("entry")) {
      K key{};
      V value{};
      detail::readNode(detail::child(entry, "key"), key);
      detail::readNode(detail::child(entry, "value"), value);
      // A key that occurs twice keeps its last value: entries 1=a and 1=b give 1=b.
      map.insert_or_assign(std::move(key), std::move(value));
    }
  }
};

namespace detail {

template <class T>
void writeNode(pugi::xml_node node, const T& value) {
  // The record test comes first, so a type that has both a writeXml/readXml pair and an XmlValue
  // uses its own pair. readNode must test in the same order, or the two directions would disagree
  // on the layout.
  if constexpr (XmlRecord<T>) {
    XmlWriter writer(node);
    value.writeXml(writer);
  } else {
    XmlValue<T>::write(node, value);
  }
}

template <class T>
void readNode(pugi::xml_node node, T& value) {
  if constexpr (XmlRecord<T>) {
    value.readXml(XmlReader(node));
  } else {
    XmlValue<T>::read(node, value);
  }
}

void save(const pugi::xml_document& document, std::ostream& stream);
void load(pugi::xml_document& document, std::istream& stream);

}  // namespace detail

// Writes one value of T as an XML document to a stream and reads one back.
template <XmlSerializable T>
class XmlSerializer {
 public:
  // Worked out once and used by both directions, so a document is looked up under the root name it
  // was written with.
  XmlSerializer() : rootName_(detail::rootName(typeid(T))) {}

  void serialize(std::ostream& stream, const T& value) const {
    pugi::xml_document document;
    // The tree is complete before the stream is touched, so a value that cannot be stored throws
    // without leaving half a document in the stream.
    detail::writeNode(document.append_child(rootName_.c_str()), value);
    detail::save(document, stream);
  }

  T deserialize(std::istream& stream) const {
    pugi::xml_document document;
    detail::load(document, stream);
    // Value-initialised, so a field that readXml skips keeps its default.
    T value{};
    detail::readNode(detail::child(document, rootName_), value);
    return value;
  }

 private:
  std::string rootName_;
};

}  // namespace platform
