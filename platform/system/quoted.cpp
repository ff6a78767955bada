// Quoted, AppendQuoted and QuotedExcerpt (quoted.h).
#include "platform/system/quoted.h"

namespace feldwerk {

void AppendQuoted(std::string& to, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  to += '"';
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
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

std::string Quoted(std::string_view text) {
  std::string result;
  AppendQuoted(result, text);
  return result;
}

std::string QuotedExcerpt(std::string_view text) {
  if (text.size() <= kExcerptBytes) return Quoted(text);
  std::string result;
  AppendQuoted(result, text.substr(0, kExcerptBytes));
  result += "... (";
  result += std::to_string(text.size());
  return result += " bytes)";
}

}  // namespace feldwerk
