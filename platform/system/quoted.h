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

// path, quoted for a message as this system's users write paths (see above).
std::string QuotedPath(std::string_view path);

}  // namespace feldwerk
