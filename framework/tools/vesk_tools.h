#pragma once
// The framework's static utility library, in three parts: angles, interpolation
// and bias curves (interpolation.cpp); geometry and sensing (geometry.cpp);
// objects, poses, conversions, collections and colours (objects.cpp).
// Everything works in 32-bit floats and clamps nothing unless it says so.

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "framework/tools/exceptions.h"
#include "platform/xml/xml_serializer.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

// A value other than x and y acts as z wherever an axis is taken.
enum class Axis : int32_t { x = 0, y = 1, z = 2 };

// Keeps a 2D point inside a circle.
struct CircleBoundary {
  engine::Vector2 center;  // set at run time by the owner, not a setting
  float radius = 0;

  // `position` while strictly inside, otherwise the rim point toward it.
  engine::Vector2 Inside(engine::Vector2 position) const;

  void writeXml(platform::XmlWriter& xml) const;
  void readXml(const platform::XmlReader& xml);
};

// Keeps a 2D point inside a rectangle of full width `x` and height `y`.
struct RectBoundary {
  engine::Vector2 center;
  float x = 0;
  float y = 0;

  // `position` while strictly inside, otherwise the point of the inscribed
  // ellipse toward it.
  engine::Vector2 Inside(engine::Vector2 position) const;

  void writeXml(platform::XmlWriter& xml) const;
  void readXml(const platform::XmlReader& xml);
};

// A pose snapshot: position and Euler angles in degrees, world or local.
struct TransfromObj {
  engine::Vector3 position;
  engine::Vector3 rotation;

  void writeXml(platform::XmlWriter& xml) const;
  void readXml(const platform::XmlReader& xml);
};

class VeskTools {
 public:
  VeskTools() = delete;

  // Caches the exponent of the last bias computed through it. Not for sharing
  // between threads.
  class BiasLerpContext {
   public:
    float lastBias = -1;  // -1: nothing cached
    float lastExponent = 0;
  };

  // --- angles, logarithmic scale, interpolation (interpolation.cpp)
  static float ClampAngle(float angle);     // (-360, 180]
  static float ClampAngle360(float angle);  // [0, 360)
  static float Lin2Log(float val);
  static engine::Vector3 Lin2Log(engine::Vector3 val);
  static float FastLerp(float from, float to, float t);
  static float LinearLerp(float x0, float y0, float x1, float y1, float x);
  static float LinearLerp(engine::Vector2 from, engine::Vector2 to, float t);
  static float CubicLerp(float x0, float y0, float x1, float y1, float x);
  static float CubicLerp(engine::Vector2 from, engine::Vector2 to, float t);
  static float HermiteLerp(float x0, float y0, float x1, float y1, float outTangent,
                           float inTangent, float x);
  static float TangentLerp(float x0, float y0, float x1, float y1, float a, float b, float x);
  static float TangentLerp(engine::Vector2 from, engine::Vector2 to, float a, float b, float t);
  static float BiasedLerp(float x, float bias);
  static float BiasedLerp(float x, float bias, BiasLerpContext& context);

  // --- geometry and sensing (geometry.cpp)
  static engine::Vector3 RandomPointInCircle(engine::Vector3 orign, float radius, Axis aroundAxis);
  // Index of the nearest object, ties to the lowest; -1 for an empty list.
  static int32_t MiniDistanceFormlist(const engine::Transform& trans,
                                      const std::vector<engine::SceneObject*>& AllPoint);
  static std::vector<engine::Transform*>& DistanceSortlist(
      const engine::Transform& trans, std::vector<engine::Transform*>& AllPoint);
  static engine::Vector3 LinePoint(engine::Vector2 first, engine::Vector2 second, float y, float z);
  static engine::Vector3 DirFromAngle(float angleInDegrees);
  static engine::Vector3 DirFromAngle(float angleInDegrees, Axis axis);
  // One chance in 100 / chancesPercentage; never for a percentage of 0 or below.
  static bool Probability(int32_t chancesPercentage);
  static bool IsExistInBoundary(engine::Vector3 center, float width, float height,
                                engine::Vector3 target);
  static bool IsExistAngle(const engine::Transform& trans, const engine::Transform& target,
                           float angle);
  static bool Sensor(engine::Vector3 origin, float radius, uint32_t layerMask,
                     std::string_view tag);
  static bool Sensor(const engine::Transform& from, float radius, uint32_t layerMask,
                     std::string_view tag);
  static void DrawCrossMark(engine::Vector3 pos, const engine::Transform& trans, engine::Color col,
                            float length);

  // --- objects, poses, numbers, collections, colours (objects.cpp)
  static void SetActiveOther(engine::SceneObject& _obj, engine::SceneObject& obj);
  static void SetActiveFalse(engine::SceneObject& _obj);
  static void SetActiveTrue(engine::SceneObject& _obj);

  static void SetPosition(engine::Transform& trans, float value, Axis axis);
  static void SetPosition(engine::Transform& trans, const engine::Transform& trans2);
  static void SetPosition(engine::Transform& trans, engine::Vector3 position, Axis ignoreAxis);
  static engine::Vector3 SetVector3Axis(engine::Vector3 pos, float value, Axis axis);
  static TransfromObj GetTransformValues(const engine::Transform& trans);
  static TransfromObj GetTransformValues(const engine::Transform& trans, bool isLocal);
  static void SetTransformValues(engine::Transform& trans, const TransfromObj& values,
                                 bool isLocal);
  static void SetTransformValues(engine::Transform& trans, const engine::Transform& values,
                                 bool isLocal);

  // Nearest integer, halves to even; Orvik::OverflowException outside the
  // 32-bit range and for not-a-number.
  static int32_t ToInt(float obj);
  static float ConvertToUnit(float MaxCapacity, float MaxUnit, float AmountRightNow);
  static float ConvertToValue(float MaxCapacity, float MaxUnit, float AmountinUnits);
  static float Rateof(float amount);

  template <std::ranges::input_range Array>
  static std::vector<std::ranges::range_value_t<Array>> ConvertToList(const Array& array) {
    return {std::ranges::begin(array), std::ranges::end(array)};
  }

  template <class Map>
  static std::vector<typename Map::key_type> GetDictionaryKeys(const Map& dict) {
    std::vector<typename Map::key_type> keys;
    keys.reserve(dict.size());
    for (const auto& entry : dict) keys.push_back(entry.first);
    return keys;
  }

  // A deep copy through the XML serialiser; null for a null source. A type
  // that is not platform::XmlSerializable gives Orvik::ArgumentException, and
  // serialiser errors (platform::XmlError) pass through.
  template <class T>
  static std::unique_ptr<T> CloneObject(const T* source) {
    if constexpr (!platform::XmlSerializable<T>) {
      throw Orvik::ArgumentException("The type must be serializable.", "source");
    } else {
      if (!source) return nullptr;
      return std::make_unique<T>(CloneThroughXml(*source));
    }
  }
  template <class T>
  static std::optional<T> CloneObject(const std::optional<T>& source) {
    if constexpr (!platform::XmlSerializable<T>) {
      throw Orvik::ArgumentException("The type must be serializable.", "source");
    } else {
      if (!source) return std::nullopt;
      return CloneThroughXml(*source);
    }
  }

  // 0 to 9, A to F and a to f give 0 to 15; anything else 0.
  static int32_t HexToDecimal(char ch);
  // A colour name, "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA"; black otherwise.
  static engine::Color ParseColor(std::string_view col);

 private:
  static float BiasRaw(float x, float bias);
  static float BiasWithContext(float x, float bias, BiasLerpContext& context);

  template <platform::XmlSerializable T>
  static T CloneThroughXml(const T& source) {
    platform::XmlSerializer<T> serializer;
    std::stringstream stream;
    serializer.serialize(stream, source);
    stream.seekg(0);
    return serializer.deserialize(stream);
  }

  // Names match exactly, case-sensitively.
  static constexpr std::array<std::pair<std::string_view, engine::Color>, 11> m_colors{{
      {"red", {1, 0, 0, 1}},
      {"green", {0, 1, 0, 1}},
      {"blue", {0, 0, 1, 1}},
      {"white", {1, 1, 1, 1}},
      {"black", {0, 0, 0, 1}},
      {"yellow", {1, 0.9215686f, 0.01568628f, 1}},
      {"cyan", {0, 1, 1, 1}},
      {"magenta", {1, 0, 1, 1}},
      {"gray", {0.5f, 0.5f, 0.5f, 1}},
      {"grey", {0.5f, 0.5f, 0.5f, 1}},
      {"clear", {0, 0, 0, 0}},
  }};
};
