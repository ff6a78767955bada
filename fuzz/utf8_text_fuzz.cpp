// Fuzz target: Utf8ToText on arbitrary bytes, and TextToUtf8 on what it gives.
//
// Utf8ToText is checked against a reading of UTF-8 written out here by the table of
// well-formed byte sequences (each lead byte with the ranges its continuation bytes may
// take), a different formulation from the decoder's, which builds the code point first
// and tests its range after: text, error and error position must agree. Every text must
// come back unchanged through TextToUtf8 and Utf8ToText again (code 0 as a blank).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <feldwerk/utf8.h>

#include "fuzz/fuzz_check.h"
#include "platform/keyboard/cp437.h"

using namespace feldwerk;

namespace {

struct Form {
  unsigned char leadLow, leadHigh;  // the lead bytes of this form
  int length;
  unsigned char secondLow, secondHigh;  // the range of the second byte; later ones 80..BF
};

// The well-formed UTF-8 byte sequences, by lead byte.
constexpr Form kForms[] = {
    {0x00, 0x7F, 1, 0, 0},       {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
    {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

// The length of the well-formed sequence at text[at], 0 for none, and its code point.
int wellFormed(std::string_view text, std::size_t at, char32_t& codePoint) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  for (const Form& form : kForms) {
    if (byte(at) < form.leadLow || byte(at) > form.leadHigh) continue;
    if (text.size() - at < static_cast<std::size_t>(form.length)) return 0;
    if (form.length > 1 && (byte(at + 1) < form.secondLow || byte(at + 1) > form.secondHigh))
      return 0;
    for (int k = 2; k < form.length; ++k)
      if (byte(at + k) < 0x80 || byte(at + k) > 0xBF) return 0;
    constexpr unsigned char kLeadBits[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    codePoint = byte(at) & kLeadBits[form.length];
    for (int k = 1; k < form.length; ++k) codePoint = codePoint << 6 | (byte(at + k) & 0x3F);
    return form.length;
  }
  return 0;
}

TextFromUtf8 reference(std::string_view utf8) {
  TextFromUtf8 r;
  auto note = [&](Utf8Error error, std::size_t at) {
    if (r.error == Utf8Error::None) r.error = error, r.errorPos = at + 1;
  };
  std::size_t at = 0;
  while (at < utf8.size()) {
    char32_t codePoint = 0;
    const int length = wellFormed(utf8, at, codePoint);
    if (length == 0) {
      note(Utf8Error::Malformed, at++);
      continue;
    }
    const int code = UnicodeToCp437(codePoint);
    if (code < 0) {
      note(Utf8Error::NoCode, at);
    } else if (r.text.size() == Text::kCapacity) {
      note(Utf8Error::TooLong, at);
      break;
    } else {
      r.text.push_back(static_cast<char>(code));
    }
    at += static_cast<std::size_t>(length);
  }
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view utf8(reinterpret_cast<const char*>(data), size);
  const TextFromUtf8 got = Utf8ToText(utf8);
  const TextFromUtf8 expected = reference(utf8);
  FUZZ_CHECK(got.text == expected.text,
             "the text differs from the reference (%zu against %zu codes)", got.text.size(),
             expected.text.size());
  FUZZ_CHECK(got.error == expected.error && got.errorPos == expected.errorPos,
             "error %d at %zu, the reference says %d at %zu", static_cast<int>(got.error),
             got.errorPos, static_cast<int>(expected.error), expected.errorPos);
  FUZZ_CHECK(got.ok() == (got.errorPos == 0), "ok() and the error position disagree");

  const Utf8Text written = TextToUtf8(got.text);
  FUZZ_CHECK(written.size() <= Utf8Text::kCapacity && written.c_str()[written.size()] == '\0',
             "TextToUtf8 gave %zu bytes without their terminating zero", written.size());
  FUZZ_CHECK(std::string_view(written.c_str()).size() == written.size(),
             "TextToUtf8 wrote a zero byte into the text");
  const TextFromUtf8 back = Utf8ToText(written);
  Text blanked;  // code 0 shows a blank and comes back as one
  for (std::size_t i = 0; i < got.text.size(); ++i)
    blanked.push_back(got.text.code(i) == 0 ? ' ' : got.text[i]);
  FUZZ_CHECK(back.ok() && back.text == blanked, "the text does not come back through UTF-8");
  return 0;
}
