// Placeholder definitions so that the tree links while the number library is written.
// DELETE this file once real definitions exist.
#include "platform/numeric/convert.h"
#include "platform/numeric/real6.h"

namespace feldwerk {
RealResult Add(Real6, Real6) { return {}; }
RealResult Multiply(Real6, Real6) { return {}; }
Ordering Compare(Real6, Real6) { return Ordering::Equal; }
Real6 ToReal6(std::int32_t) { return {}; }
RealResult Ln(Real6) { return {}; }
RealResult Exp(Real6) { return {}; }
Text IntToText(std::int32_t, std::int16_t, std::uint8_t) { return {}; }
Text RealToText(Real6, std::int16_t, std::int16_t, std::uint8_t) { return {}; }
IntParse TextToInt(std::string_view) { return {}; }
RealParse TextToReal(std::string_view) { return {}; }
}  // namespace feldwerk
