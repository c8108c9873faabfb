#pragma once
// Numbers as the screens show them.

#include <cstdint>
#include <string>

namespace Orvik {

// At least `digits` digits, zero-padded, with a minus sign in front of them
// for a negative value: the patterns "00" and "000".
std::string Padded(int64_t value, int digits);

// A float as plain text: integral values without decimals ("100"), others in
// their shortest exact form ("12.5").
std::string FloatText(float value);

}  // namespace Orvik
