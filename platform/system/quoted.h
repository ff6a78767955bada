// How every message quotes a path or a text: in double quotes, with \" and \\ for the quote
// and the backslash and \xNN (two lower-case hex digits) for every byte outside 32..126, so
// that no control character, line break, byte of a character beyond ASCII (bidi controls
// and C1 controls among them) or byte that is not UTF-8 reaches a terminal as it is. The
// trace writes the texts in its lines the same way.
//
// A leaf: plain C++, with nothing of the platform below it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace feldwerk {

// text, quoted as above.
std::string Quoted(std::string_view text);

// Appends text, quoted as above, to to.
void AppendQuoted(std::string& to, std::string_view text);

// The longest text QuotedExcerpt shows whole, in bytes.
inline constexpr std::size_t kExcerptBytes = 120;

// text as a message quotes what a user gave (a setting, a part of a key script): quoted
// as above, and when longer than kExcerptBytes cut to its first kExcerptBytes bytes, with
// its length after the quote: "aaa..."... (10485760 bytes).
std::string QuotedExcerpt(std::string_view text);

}  // namespace feldwerk
