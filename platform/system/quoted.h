// How every message quotes a path or a text: in double quotes, with \" and \\ for the quote
// and the backslash and \xNN (two lower-case hex digits) for every byte outside 32..126, so
// that no control character, line break, byte of a character beyond ASCII (bidi controls
// and C1 controls among them) or byte that is not UTF-8 reaches a terminal as it is. The
// trace writes the texts in its lines the same way, on every system alike.
//
// A path in a message is shown as the system's users write it: where the backslash is the
// separator (Windows), it stays single, so that C:\Users\me reads "C:\Users\me"; everything
// else is quoted as above. Elsewhere a path is quoted as any text.
//
// A leaf: plain C++, with nothing of the platform below it. Which rule QuotedPath follows
// is chosen by the build, one source per system (quoted_path_posix.cpp,
// quoted_path_windows.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace feldwerk {

// What a backslash in a quoted text is: a character to escape, or the path separator that
// is shown as it is.
enum class Backslash { escaped, separator };

// text, quoted as above.
std::string Quoted(std::string_view text, Backslash backslash = Backslash::escaped);

// Appends text, quoted as above, to to.
void AppendQuoted(std::string& to, std::string_view text, Backslash backslash = Backslash::escaped);

// What a backslash in a path is on this system: the separator on Windows, else escaped.
Backslash PathBackslash();

// path, quoted for a message as this system's users write paths (see above).
std::string QuotedPath(std::string_view path);

// The longest text QuotedExcerpt shows whole, in bytes.
inline constexpr std::size_t kExcerptBytes = 120;

// text as a message quotes what a user gave (a setting, a part of a key script): quoted
// as above, and when longer than kExcerptBytes cut to its first kExcerptBytes bytes, with
// its length after the quote: "aaa..."... (10485760 bytes). A path that a user gave (a
// setting) passes PathBackslash().
std::string QuotedExcerpt(std::string_view text, Backslash backslash = Backslash::escaped);

}  // namespace feldwerk
