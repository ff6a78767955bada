// Internal to the number library: the last step of every conversion to text, which puts
// blanks in front up to a width and then keeps the first capacity characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include <feldwerk/text.h>

namespace feldwerk::real6_detail {

// Blanks in front of body up to width characters (none for a width not above the body's
// length), then the first capacity characters of the whole.
inline Text padAndCut(std::string_view body, int width, std::uint8_t capacity) {
  Text text;
  const std::size_t blanks =
      width > static_cast<int>(body.size()) ? static_cast<std::size_t>(width) - body.size() : 0;
  const std::size_t limit = capacity;
  for (std::size_t i = 0; i < blanks && text.size() < limit; ++i) text.push_back(' ');
  const std::size_t room = limit - text.size();
  text.append(body.substr(0, room < body.size() ? room : body.size()));
  return text;
}

}  // namespace feldwerk::real6_detail
