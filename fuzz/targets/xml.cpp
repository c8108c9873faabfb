// The XML reader and the deep copy built on it: any document either reads
// into the record or gives an XmlError; what was read copies and reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "framework/tools/vesk_tools.h"
#include "platform/xml/xml_serializer.h"

namespace {

// The nested part of Record, so that lists of structured elements are read too. readXml must use
// the same names as writeXml, or a copied mount would lose that value.
struct Mount {
  std::string name;
  engine::Vector3 offset;
  float yaw = 0;
  void writeXml(platform::XmlWriter& xml) const {
    xml.write("name", name);
    xml.write("offset", offset);
    xml.write("yaw", yaw);
  }
  void readXml(const platform::XmlReader& xml) {
    xml.read("name", name);
    xml.read("offset", offset);
    xml.read("yaw", yaw);
  }
};

// Mixes scalars, text, engine types, a list of structures and a map of lists, so one document
// exercises many reader paths. A field added here needs a line in both methods.
struct Record {
  int32_t count = 0;
  bool flag = false;
  double ratio = 0;
  std::string title;
  engine::Vector2 size;
  engine::Color tint;
  std::vector<Mount> mounts;
  std::map<std::string, std::vector<int32_t>> table;
  void writeXml(platform::XmlWriter& xml) const {
    xml.write("count", count);
    xml.write("flag", flag);
    xml.write("ratio", ratio);
    xml.write("title", title);
    xml.write("size", size);
    xml.write("tint", tint);
    xml.write("mounts", mounts);
    xml.write("table", table);
  }
  void readXml(const platform::XmlReader& xml) {
    xml.read("count", count);
    xml.read("flag", flag);
    xml.read("ratio", ratio);
    xml.read("title", title);
    xml.read("size", size);
    xml.read("tint", tint);
    xml.read("mounts", mounts);
    xml.read("table", table);
  }
};

}  // namespace

// With BROADSIDE_XML_SEED=<file> set, writes a filled record there: the seed.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // In this mode the process writes one file and exits before any input is run.
  if (const char* seed = std::getenv("BROADSIDE_XML_SEED")) {
    Record record;
    record.count = 3;
    record.flag = true;
    record.ratio = 0.5;
    // The ampersand has to be escaped in XML, so the seed carries an escape sequence.
    record.title = "Sea & sky";
    record.size = {1, 2};
    record.tint = {1, 0.5f, 0, 1};
    record.mounts = {{"bow", {0, 1, 5}, 90}, {"stern", {0, 1, -5}, -90}};
    // Key "b" holds an empty list, which must stay an entry of the map rather than vanish.
    record.table = {{"a", {1, 2}}, {"b", {}}};
    std::ofstream out(seed, std::ios::binary);
    platform::XmlSerializer<Record>().serialize(out, record);
    // std::exit does not destroy local objects, so without this close the buffered end of the file
    // could be lost.
    out.close();
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built with an explicit size, so zero bytes in the input do not cut the document short.
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  Record record;
  try {
    record = platform::XmlSerializer<Record>().deserialize(in);
  } catch (const platform::XmlError&) {
    return 0;
  }
  try {
    // Whatever was read must copy; a value XML cannot hold may refuse.
    auto copy = VeskTools::CloneObject(&record);
    // The source is not null, so a null copy is a failure. Only the title and the two container
    // sizes are compared; numeric values such as `ratio` are not, so a NaN, which never equals
    // itself, does not abort.
    if (!copy || copy->title != record.title || copy->mounts.size() != record.mounts.size() ||
        copy->table.size() != record.table.size())
      std::abort();
  } catch (const platform::XmlError&) {
  }
  return 0;
}
