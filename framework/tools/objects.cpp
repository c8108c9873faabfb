/*
 * Moves values between transforms and plain data, switches objects on and off, and converts
 * numbers and colour text. The position setters go through SetVector3Axis, which replaces one
 * coordinate of a copy. Transform values are read as a position and rotation pair and written back
 * in the same space, local or world, chosen by one flag. Colour text is tried as a name first and
 * then as hexadecimal digits.
 */
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "framework/tools/vesk_tools.h"

using engine::Color;
using engine::Transform;
using engine::Vector3;

namespace {

// Vector3's index maps anything but 0 and 1 to z, as an axis should.
float& coordinate(Vector3& v, Axis axis) { return v[static_cast<int>(axis)]; }

}  // namespace

void TransfromObj::writeXml(platform::XmlWriter& xml) const {
  xml.write("position", position);
  xml.write("rotation", rotation);
}

void TransfromObj::readXml(const platform::XmlReader& xml) {
  // These names must stay equal to the ones written above, or saved values are not found.
  xml.read("position", position);
  xml.read("rotation", rotation);
}

void VeskTools::SetActiveOther(engine::SceneObject& _obj, engine::SceneObject& obj) {
  // Switching off comes first, so passing the same object twice leaves it active.
  _obj.setActive(false);
  obj.setActive(true);
}

void VeskTools::SetActiveFalse(engine::SceneObject& _obj) { _obj.setActive(false); }

void VeskTools::SetActiveTrue(engine::SceneObject& _obj) { _obj.setActive(true); }

void VeskTools::SetPosition(Transform& trans, float value, Axis axis) {
  trans.setPosition(SetVector3Axis(trans.position(), value, axis));
}

void VeskTools::SetPosition(Transform& trans, const Transform& trans2) {
  trans.setPosition(trans2.position());
}

void VeskTools::SetPosition(Transform& trans, Vector3 position, Axis ignoreAxis) {
  Vector3 current = trans.position();
  // The transform keeps its own coordinate on the ignored axis: at (1, 2, 3), moving to (7, 8, 9)
  // while ignoring y gives (7, 2, 9).
  trans.setPosition(SetVector3Axis(position, coordinate(current, ignoreAxis), ignoreAxis));
}

Vector3 VeskTools::SetVector3Axis(Vector3 pos, float value, Axis axis) {
  coordinate(pos, axis) = value;
  return pos;
}

TransfromObj VeskTools::GetTransformValues(const Transform& trans) {
  return GetTransformValues(trans, false);
}

TransfromObj VeskTools::GetTransformValues(const Transform& trans, bool isLocal) {
  // The flag used here must be used again when writing the values back; local values applied as
  // world ones misplace a child object.
  if (isLocal) return {trans.localPosition(), trans.localEulerAngles()};
  return {trans.position(), trans.eulerAngles()};
}

void VeskTools::SetTransformValues(Transform& trans, const TransfromObj& values, bool isLocal) {
  if (isLocal) {
    trans.setLocalPosition(values.position);
    trans.setLocalEulerAngles(values.rotation);
  } else {
    trans.setPosition(values.position);
    trans.setEulerAngles(values.rotation);
  }
}

void VeskTools::SetTransformValues(Transform& trans, const Transform& values, bool isLocal) {
  SetTransformValues(trans, GetTransformValues(values, isLocal), isLocal);
}

int32_t VeskTools::ToInt(float obj) {
  // Written so that not-a-number fails the test too.
  if (!(obj >= -2147483648.0f && obj < 2147483648.0f))
    throw Orvik::OverflowException("The value does not fit a 32-bit integer.");
  const double value = obj;
  double rounded = std::round(value);
  // Exact halves go to the even neighbour: 2.5 gives 2 * round(1.25) = 2, and 3.5 gives 2 *
  // round(1.75) = 4. Other values keep the ordinary rounding.
  if (std::fabs(value - std::trunc(value)) == 0.5) rounded = 2.0 * std::round(value / 2.0);
  return static_cast<int32_t>(rounded);
}

float VeskTools::ConvertToUnit(float MaxCapacity, float MaxUnit, float AmountRightNow) {
  // With a capacity of 120 shown as 8 units, an amount of 30 gives 2 units. The result is not
  // clamped, and the capacity must not be zero.
  return AmountRightNow / MaxCapacity * MaxUnit;
}

float VeskTools::ConvertToValue(float MaxCapacity, float MaxUnit, float AmountinUnits) {
  return AmountinUnits / MaxUnit * MaxCapacity;
}

float VeskTools::Rateof(float amount) { return 1 / amount; }

int32_t VeskTools::HexToDecimal(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  // An invalid character counts as 0, so callers cannot tell it from the digit '0'.
  return 0;
}

Color VeskTools::ParseColor(std::string_view col) {
  for (const auto& [name, colour] : m_colors)
    if (name == col) return colour;
  // Opaque black is the answer for text that is neither a known name nor of a supported length.
  Color result{0, 0, 0, 1};
  if (col.empty() || col[0] != '#') return result;
  // One digit spans 0 to 15 and a pair 0 to 255; the factors scale both to the range 0 to 1, so
  // "F" and "FF" each give about 1.
  const auto digit = [&](size_t i) { return HexToDecimal(col[i]) * 0.06666667f; };
  const auto pair = [&](size_t i) {
    return (HexToDecimal(col[i]) * 16 + HexToDecimal(col[i + 1])) * 0.003921569f;
  };
  // The lengths include the '#', and they guarantee that each index read below exists. Without
  // alpha digits the colour is opaque.
  switch (col.size()) {
    case 4:
    case 5:
      result = {digit(1), digit(2), digit(3), col.size() == 5 ? digit(4) : 1.0f};
      break;
    case 7:
    case 9:
      result = {pair(1), pair(3), pair(5), col.size() == 9 ? pair(7) : 1.0f};
      break;
    default:
      break;
  }
  return result;
}
