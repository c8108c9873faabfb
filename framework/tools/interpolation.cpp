/*
 * Wraps angles, compresses large values and interpolates between two points or along a bias curve.
 * The cubic forms turn x into a fraction t of the interval and blend with the shared Hermite
 * weights; the point overloads compute the same curves. BiasedLerp adds sign and symmetry to the
 * raw bias curve, and its context form keeps the last exponent to save a logarithm.
 */
#include <cmath>

#include "framework/tools/vesk_tools.h"

namespace {

// Cubic Hermite weights at t.
struct Weights {
  float h00, h01, h10, h11;
};

// h00 and h01 weigh the end values and add up to 1; h10 and h11 weigh the tangents and vanish at
// both ends.
Weights hermite(float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  return {2 * t3 - 3 * t2 + 1, 3 * t2 - 2 * t3, t3 - 2 * t2 + t, t3 - t2};
}

// Approximates -1 / ln 2, so the curve passes through (0.5, bias) nearly.
constexpr float kBiasFactor = -1.4427f;
constexpr float kNothingCached = -1;

}  // namespace

float VeskTools::ClampAngle(float angle) {
  const float r = std::fmod(angle, 360.0f);
  return r > 180.0f ? r - 360.0f : r;
}

float VeskTools::ClampAngle360(float angle) {
  const float r = std::fmod(angle, 360.0f);
  // fmod keeps the sign of its input, so -90 stays -90 and becomes 270 here.
  return r < 0.0f ? r + 360.0f : r;
}

float VeskTools::Lin2Log(float val) {
  // Adding 1 maps 0 to 0 and keeps the logarithm from going negative; the sign is put back
  // afterwards.
  return std::log(std::fabs(val) + 1.0f) * (val < 0.0f ? -1.0f : 1.0f);
}

engine::Vector3 VeskTools::Lin2Log(engine::Vector3 val) {
  const float length = val.magnitude();
  const float limit = Lin2Log(length);
  // A zero vector has limit 0 and takes the unchanged branch, so it is never divided by its
  // length.
  return length > limit ? val / length * limit : val;
}

float VeskTools::FastLerp(float from, float to, float t) { return (to - from) * t + from; }

float VeskTools::LinearLerp(float x0, float y0, float x1, float y1, float x) {
  // x is not clamped, so values outside the interval extrapolate. x0 and x1 must differ.
  return (y1 - y0) * (x - x0) / (x1 - x0) + y0;
}

float VeskTools::LinearLerp(engine::Vector2 from, engine::Vector2 to, float t) {
  return from.y + (to.y - from.y) * (t - from.x) / (to.x - from.x);
}

float VeskTools::CubicLerp(float x0, float y0, float x1, float y1, float x) {
  const Weights w = hermite((x - x0) / (x1 - x0));
  // Leaving out the tangent weights makes the curve flat at both ends: a quarter of the way from 0
  // to 8 gives 1.25, not 2.
  return w.h01 * y1 + w.h00 * y0;
}

float VeskTools::CubicLerp(engine::Vector2 from, engine::Vector2 to, float t) {
  return CubicLerp(from.x, from.y, to.x, to.y, t);
}

float VeskTools::HermiteLerp(float x0, float y0, float x1, float y1, float outTangent,
                             float inTangent, float x) {
  const Weights w = hermite((x - x0) / (x1 - x0));
  return w.h00 * y0 + w.h01 * y1 + w.h10 * outTangent + w.h11 * inTangent;
}

float VeskTools::TangentLerp(float x0, float y0, float x1, float y1, float a, float b, float x) {
  // Tangents are given as thirds of the rise, so a = b = 1/3 yields a straight line.
  const float chord3 = 3 * (y1 - y0);
  return HermiteLerp(x0, y0, x1, y1, chord3 * a, chord3 * b, x);
}

float VeskTools::TangentLerp(engine::Vector2 from, engine::Vector2 to, float a, float b, float t) {
  return TangentLerp(from.x, from.y, to.x, to.y, a, b, t);
}

float VeskTools::BiasRaw(float x, float bias) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  if (bias <= 0) return 0;
  if (bias >= 1) return 1;
  if (bias == 0.5f) return x;
  // A bias of 0.25 gives an exponent of about 2, so x = 0.5 returns about 0.25.
  return std::pow(x, std::log(bias) * kBiasFactor);
}

float VeskTools::BiasWithContext(float x, float bias, BiasLerpContext& context) {
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  // -1 marks an empty cache, so it never matches a bias of -1.
  if (context.lastBias != kNothingCached && context.lastBias == bias)
    return std::pow(x, context.lastExponent);
  if (bias <= 0) return 0;
  if (bias >= 1) return 1;
  if (bias == 0.5f) return x;
  // Only a bias strictly between 0 and 1, and not 0.5, gets this far, so a cache hit can skip
  // those tests.
  context.lastBias = bias;
  context.lastExponent = std::log(bias) * kBiasFactor;
  return std::pow(x, context.lastExponent);
}

float VeskTools::BiasedLerp(float x, float bias) {
  const float a = std::fabs(x);
  // Above 0.5 the curve is mirrored: x = 0.5 with bias 0.75 gives 1 - 0.25 = 0.75.
  const float r = bias <= 0.5f ? BiasRaw(a, bias) : 1 - BiasRaw(1 - a, 1 - bias);
  return x < 0 ? -r : r;
}

float VeskTools::BiasedLerp(float x, float bias, BiasLerpContext& context) {
  const float a = std::fabs(x);
  const float r = bias <= 0.5f ? BiasWithContext(a, bias, context)
                               : 1 - BiasWithContext(1 - a, 1 - bias, context);
  return x < 0 ? -r : r;
}
