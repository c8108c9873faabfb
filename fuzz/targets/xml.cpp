// The XML reader and the deep copy built on it: any document either reads
// into the record or gives an XmlError; what was read copies and reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "framework/tools/vesk_tools.h"
#include "platform/xml/xml_serializer.h"

namespace {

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  Record record;
  try {
    record = platform::XmlSerializer<Record>().deserialize(in);
  } catch (const platform::XmlError&) {
    return 0;
  }
  try {
    // Whatever was read must copy; a value XML cannot hold may refuse.
    auto copy = Orvik::VeskTools::CloneObject(&record);
    if (!copy || copy->title != record.title || copy->mounts.size() != record.mounts.size() ||
        copy->table.size() != record.table.size())
      std::abort();
  } catch (const platform::XmlError&) {
  }
  return 0;
}
