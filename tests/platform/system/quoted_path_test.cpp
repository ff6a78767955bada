// How a message shows a path: on Windows as its users write it, each backslash single (the
// separator), on POSIX with the backslash escaped as in any text; on both with a double
// quote escaped and every byte outside 32..126 as \xNN, so that no control character, C1
// control, bidi control or byte that is not UTF-8 reaches a terminal raw. A text quoted
// for the trace is escaped alike on every system, so traces stay equal between them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/system/quoted.h"

namespace feldwerk {
namespace {

#ifdef _WIN32
constexpr bool kBackslashIsTheSeparator = true;
#else
constexpr bool kBackslashIsTheSeparator = false;
#endif

struct PathCase {
  std::string_view path;
  const char* asText;         // Quoted: as the trace and every text, on every system
  const char* asWindowsPath;  // QuotedPath on Windows
};

const PathCase kPaths[] = {
    {"C:\\Users\\me\\feldwerk", R"("C:\\Users\\me\\feldwerk")", R"("C:\Users\me\feldwerk")"},
    {"C:\\Program Files\\feldwerk\\EGAVGA.DRV", R"("C:\\Program Files\\feldwerk\\EGAVGA.DRV")",
     R"("C:\Program Files\feldwerk\EGAVGA.DRV")"},
    {"\\\\server\\share\\data", R"("\\\\server\\share\\data")", R"("\\server\share\data")"},
    {"C:\\", R"("C:\\")", R"("C:\")"},
    {"C:\\work/out.png", R"("C:\\work/out.png")", R"("C:\work/out.png")"},
    {"./EGAVGA.DRV", R"("./EGAVGA.DRV")", R"("./EGAVGA.DRV")"},
    {"C:\\a\"b", R"("C:\\a\"b")", R"("C:\a\"b")"},
    {"C:\\new\nline\x1b[31m", R"("C:\\new\x0aline\x1b[31m")", R"("C:\new\x0aline\x1b[31m")"},
    {"C:\\\t\r\x7f", R"("C:\\\x09\x0d\x7f")", R"("C:\\x09\x0d\x7f")"},
    {std::string_view("C:\\a\0b", 6), R"("C:\\a\x00b")", R"("C:\a\x00b")"},
    {"C:\\next\xc2\x85line", R"("C:\\next\xc2\x85line")", R"("C:\next\xc2\x85line")"},
    {"C:\\\xe2\x80\xae"
     "exe.txt",
     R"("C:\\\xe2\x80\xaeexe.txt")", R"("C:\\xe2\x80\xaeexe.txt")"},
    {"C:\\D\xc3\xa4ten \xe2\x82\xac", R"("C:\\D\xc3\xa4ten \xe2\x82\xac")",
     R"("C:\D\xc3\xa4ten \xe2\x82\xac")"},
    {"C:\\bad\xff\xc3", R"("C:\\bad\xff\xc3")", R"("C:\bad\xff\xc3")"},
    {"/usr/local/share/feldwerk", R"("/usr/local/share/feldwerk")",
     R"("/usr/local/share/feldwerk")"},
};

TEST(QuotedPath, ShowsAPathAsTheSystemsUsersWriteItWithOddBytesEscaped) {
  for (const PathCase& c : kPaths) {
    SCOPED_TRACE(c.asText);
    EXPECT_EQ(QuotedPath(c.path), kBackslashIsTheSeparator ? c.asWindowsPath : c.asText);
  }
}

// Whatever the system, the backslash rule itself holds: the trace's texts stay escaped.
TEST(QuotedPath, TheWindowsRuleKeepsOnlyTheBackslashAndTextsStayEscapedEverywhere) {
  for (const PathCase& c : kPaths) {
    SCOPED_TRACE(c.asText);
    EXPECT_EQ(Quoted(c.path, Backslash::separator), c.asWindowsPath);
    EXPECT_EQ(Quoted(c.path), c.asText);
  }
}

}  // namespace
}  // namespace feldwerk
