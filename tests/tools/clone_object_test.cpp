/*
 * Runs records through XML serialisation and back, and checks that a clone equals its source and
 * that a bad type, value or document raises an exception. The records write and read their fields
 * by name through a writeXml and readXml pair, and Plain has no such pair. The first tests go
 * through VeskTools::CloneObject, and the later ones call platform::XmlSerializer on streams so
 * that they can feed it hand-written text.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "framework/tools/vesk_tools.h"

using engine::Vector2;
using engine::Vector3;

namespace {

// The nested element type. The names passed to write and read have to match, because a field is
// looked up by its name.
struct Crew {
  std::string name;
  int rank = 0;
  bool operator==(const Crew&) const = default;
  void writeXml(platform::XmlWriter& xml) const {
    xml.write("name", name);
    xml.write("rank", rank);
  }
  void readXml(const platform::XmlReader& xml) {
    xml.read("name", name);
    xml.read("rank", rank);
  }
};

struct Ship {
  std::string name;
  float hp = 0;
  Axis heading = Axis::x;
  std::vector<Crew> crew;
  std::map<std::string, std::vector<int>> ammo;
  TransfromObj pose;
  CircleBoundary rim;
  // The round-trip test judges a clone by this operator alone, so a member left out here could be
  // lost without a failure. Floats are compared exactly, so the XML text must bring back the same
  // value, 0.1f included.
  bool operator==(const Ship& o) const {
    return name == o.name && hp == o.hp && heading == o.heading && crew == o.crew &&
           ammo == o.ammo && pose.position == o.pose.position && pose.rotation == o.pose.rotation &&
           rim.center == o.rim.center && rim.radius == o.rim.radius;
  }
  void writeXml(platform::XmlWriter& xml) const {
    xml.write("name", name);
    xml.write("hp", hp);
    xml.write("heading", heading);
    xml.write("crew", crew);
    xml.write("ammo", ammo);
    xml.write("pose", pose);
    xml.write("rim", rim);
  }
  void readXml(const platform::XmlReader& xml) {
    xml.read("name", name);
    xml.read("hp", hp);
    xml.read("heading", heading);
    xml.read("crew", crew);
    xml.read("ammo", ammo);
    xml.read("pose", pose);
    xml.read("rim", rim);
  }
};

// Has neither writeXml nor readXml, which is what keeps it from meeting platform::XmlSerializable.
struct Plain {
  int value = 0;
};

// Writes a field XML cannot carry, or reads one that was never written.
struct Faulty {
  std::string text;
  bool readsMissing = false;
  void writeXml(platform::XmlWriter& xml) const {
    xml.write("text", text);
    xml.write("readsMissing", readsMissing);
  }
  void readXml(const platform::XmlReader& xml) {
    // The flag itself travels through the XML: a new object starts with false and becomes true
    // only by this read, which then triggers the read of "absent".
    xml.read("readsMissing", readsMissing);
    if (readsMissing) xml.read("absent", text);
  }
};

Ship sampleShip() {
  Ship s;
  // Outer spaces, markup characters, a quote, CR LF, a tab, a control character and a non-ASCII
  // letter: text that is easily trimmed, normalised or broken on its way through XML.
  s.name = " <Vesk & \"Co\"> \r\n\t\x01 ñ ";
  s.hp = 0.1f;
  s.heading = Axis::z;
  // An empty name and a name of blanks must stay distinct, and a negative rank must keep its sign.
  s.crew = {{"Ada", 3}, {"", -7}, {"   ", 0}};
  // The torpedo key has an empty list, so the key must survive without any elements.
  s.ammo = {{"shell", {1, 2, 3}}, {"torpedo", {}}};
  s.pose = {{1.5f, -2.25f, 1e-7f}, {0, 359.99f, 90}};
  s.rim = {{3, 4}, 12.5f};
  return s;
}

TEST(CloneObject, RoundTripsANestedRecordWithAListAndAMap) {
  const Ship original = sampleShip();
  std::unique_ptr<Ship> copy = VeskTools::CloneObject(&original);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), &original);
  EXPECT_EQ(*copy, original);
  EXPECT_EQ(VeskTools::CloneObject(std::optional<Ship>(original)), std::optional<Ship>(original));
}

TEST(CloneObject, AbsentSourceGivesAbsent) {
  EXPECT_EQ(VeskTools::CloneObject<Ship>(nullptr), nullptr);
  EXPECT_EQ(VeskTools::CloneObject(std::optional<Ship>()), std::nullopt);
}

// The type is checked before the source, so a null pointer or empty optional of Plain throws
// instead of giving an absent result as it does for Ship.
TEST(CloneObject, RejectsATypeWithoutTheMarkEvenWhenAbsent) {
  const Plain plain;
  const auto expectArgumentError = [](auto&& call) {
    try {
      call();
      ADD_FAILURE() << "no exception";
    } catch (const Orvik::ArgumentException& e) {
      EXPECT_STREQ(e.what(), "The type must be serializable.");
      EXPECT_EQ(e.paramName(), "source");
    }
  };
  expectArgumentError([&] { VeskTools::CloneObject(&plain); });
  expectArgumentError([] { VeskTools::CloneObject<Plain>(nullptr); });
  expectArgumentError([] { VeskTools::CloneObject(std::optional<Plain>()); });
  // A container counts as serialisable only if its elements do: a list of Plain fails, a map of
  // lists of Crew passes.
  static_assert(!platform::XmlSerializable<std::vector<Plain>>);
  static_assert(platform::XmlSerializable<std::map<int, std::vector<Crew>>>);
}

TEST(CloneObject, SerialiserErrorsReachTheCaller) {
  // The length 3 is needed: built from the literal alone, the string would end at the NUL and hold
  // just "a".
  const Faulty nul{std::string("a\0b", 3), false};
  EXPECT_THROW(VeskTools::CloneObject(&nul), platform::XmlError);
  // Writing this one succeeds; the error comes from the reading half of the clone.
  const Faulty missing{"x", true};
  EXPECT_THROW(VeskTools::CloneObject(&missing), platform::XmlError);
}

TEST(XmlSerializer, ReadingBadDocumentsIsAnError) {
  const platform::XmlSerializer<Crew> serializer;
  // Each text breaks one rule. The last rank, 99999999999, is a well-formed integer but too large
  // for a 32-bit int.
  const char* documents[] = {
      "",
      "<Crew><name>a</name>",                         // unterminated
      "<Ship><name>a</name><rank>1</rank></Ship>",    // another root
      "<Crew><name>a</name></Crew>",                  // rank missing
      "<Crew><name>a</name><rank>1.5</rank></Crew>",  // not an integer
      "<Crew><name>a</name><rank> 1</rank></Crew>",   // no padding
      "<Crew><name>a</name><rank>99999999999</rank></Crew>",
  };
  for (const char* text : documents) {
    std::istringstream in(text);
    EXPECT_THROW(serializer.deserialize(in), platform::XmlError) << text;
  }
  // Rank comes before name here, so the order of the elements must not matter.
  std::istringstream good("<Crew><rank>-4</rank><name>b</name></Crew>");
  EXPECT_EQ(serializer.deserialize(good), (Crew{"b", -4}));
}

TEST(XmlSerializer, NumbersAndNamesAreChecked) {
  std::ostringstream out;
  const struct BadName {
    void writeXml(platform::XmlWriter& xml) const { xml.write("two words", 1); }
    void readXml(const platform::XmlReader&) {}
  } bad;
  EXPECT_THROW(platform::XmlSerializer<BadName>().serialize(out, bad), platform::XmlError);

  // The edges of float: negative zero, the largest finite value, the smallest subnormal and
  // infinity.
  const std::vector<float> floats{0.1f, -0.0f, 3.4028235e38f, 1e-45f,
                                  std::numeric_limits<float>::infinity()};
  std::stringstream stream;
  platform::XmlSerializer<std::vector<float>>().serialize(stream, floats);
  stream.seekg(0);
  const std::vector<float> back = platform::XmlSerializer<std::vector<float>>().deserialize(stream);
  // Stops the test on a size mismatch, so that back[i] below stays in range.
  ASSERT_EQ(back.size(), floats.size());
  for (size_t i = 0; i < floats.size(); ++i) {
    EXPECT_EQ(back[i], floats[i]);
    // -0.0f == 0.0f is true, so the comparison above cannot see a lost minus sign.
    EXPECT_EQ(std::signbit(back[i]), std::signbit(floats[i]));
  }
}

}  // namespace
