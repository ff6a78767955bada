// Quoted, AppendQuoted, QuotedPath and QuotedExcerpt (quoted.h); PathBackslash is the
// system's own (quoted_path_posix.cpp, quoted_path_windows.cpp).
#include "platform/system/quoted.h"

namespace feldwerk {

// Appends byte by byte, so what to already holds stays in front; Quoted and QuotedExcerpt both get
// their text through here.
void AppendQuoted(std::string& to, std::string_view text, Backslash backslash) {
  static constexpr char kHex[] = "0123456789abcdef";
  to += '"';
  for (char c : text) {
    // Unsigned, since a plain char may be negative and the shift below would then index outside
    // kHex. Byte 0xe9 gives digits 14 and 9, so \xe9.
    auto byte = static_cast<unsigned char>(c);
    // Must come before the next test, which would double the backslash.
    if (c == '\\' && backslash == Backslash::separator) {
      to += c;
    } else if (c == '"' || c == '\\') {
      to += '\\';
      to += c;
    } else if (byte < 32 || byte > 126) {
      to += "\\x";
      to += kHex[byte >> 4];
      to += kHex[byte & 15];
    } else {
      to += c;
    }
  }
  to += '"';
}

std::string Quoted(std::string_view text, Backslash backslash) {
  std::string result;
  AppendQuoted(result, text, backslash);
  return result;
}

std::string QuotedPath(std::string_view path) {
  return Quoted(path, PathBackslash());
}

std::string QuotedExcerpt(std::string_view text, Backslash backslash) {
  if (text.size() <= kExcerptBytes) return Quoted(text, backslash);
  std::string result;
  // The cut counts bytes before escaping: 120 bytes may grow to 480 characters.
  AppendQuoted(result, text.substr(0, kExcerptBytes), backslash);
  result += "... (";
  result += std::to_string(text.size());
  return result += " bytes)";
}

}  // namespace feldwerk
