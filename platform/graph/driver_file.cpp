// Reading and checking driver files (format in driver_file.h).
//
// The parser walks the bytes once, line by line, and refuses at the first fault; nothing
// it reads can make it allocate more than the bounded file size or loop beyond it.
#include "platform/graph/driver_file.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include <feldwerk/graph.h>

namespace feldwerk {
namespace {

// Holds the words alone, since the version after them is parsed as a number; magicLine uses the
// length of this text to find where the version begins.
constexpr std::string_view kMagic = "feldwerk driver";
constexpr int kVersion = 1;
constexpr std::size_t kMaxLine = 255;
constexpr std::size_t kMaxDescription = 40;
constexpr std::size_t kMaxNameLength = 8;

// Gives the palette a mode keeps when no palette statement follows it. mode() lets only 2, 4 and
// 16 through, so the identity table is the 16-colour case, where colour 5 shows entry 5.
std::vector<std::uint8_t> defaultPalette(int colours) {
  if (colours == 2) return {0, 15};
  if (colours == 4) return {0, 3, 5, 7};
  std::vector<std::uint8_t> identity(16);
  for (int i = 0; i < 16; ++i) identity[i] = static_cast<std::uint8_t>(i);
  return identity;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// Splits off the next blank-separated field of rest.
std::string_view nextField(std::string_view& rest) {
  std::size_t i = 0;
  while (i < rest.size() && isBlank(rest[i])) ++i;
  std::size_t j = i;
  while (j < rest.size() && !isBlank(rest[j])) ++j;
  std::string_view field = rest.substr(i, j - i);
  rest.remove_prefix(j);
  return field;
}

// A number of 1 to 5 decimal digits, no sign.
bool parseNumber(std::string_view s, int& value) {
  // Five digits give at most 99999, so the sum below cannot overflow an int. Leading zeros count
  // as digits: "007" is 7, "000007" is refused.
  if (s.empty() || s.size() > 5) return false;
  value = 0;
  for (char c : s) {
    // A refusal here leaves value partly built ("12x" leaves 12), so callers use it only after
    // true.
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

bool validName(std::string_view s) {
  if (s.empty() || s.size() > kMaxNameLength) return false;
  for (char c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// Takes the lines after the magic line one at a time, in file order, and fills file_ as it goes;
// finish() then checks what only the whole file can show. It holds references, so the file and the
// reason must outlive it. After a false return file_ may be half filled, and ParseDriverFile
// empties it.
class Parser {
 public:
  Parser(DriverFile& file, std::string& why) : file_(file), why_(why) {}

  bool statement(std::string_view text, int lineNo) {
    line_ = lineNo;
    std::string_view rest = text;
    const std::string_view keyword = nextField(rest);
    // A comment is known by the first character of the first field, so it may be indented. A '#'
    // later in a line is ordinary text, for instance in a description.
    if (keyword.empty() || keyword.front() == '#') return true;
    if (keyword == "name") return name(rest);
    if (keyword == "mode") return mode(rest);
    if (keyword == "palette") return palette(rest);
    return fail("unknown statement \"" + std::string(keyword) + "\"");
  }

  bool finish() {
    line_ = 0;
    if (file_.name.empty()) return fail("no name statement");
    if (file_.modes.empty()) return fail("no mode statement");
    return true;
  }

  bool fail(const std::string& reason) {
    why_ = line_ > 0 ? "line " + std::to_string(line_) + ": " + reason : reason;
    // Always false, so that a caller can record the reason and leave in one return statement.
    return false;
  }

 private:
  bool name(std::string_view rest) {
    if (!file_.name.empty()) return fail("a second name statement");
    if (!file_.modes.empty()) return fail("the name statement must come before the modes");
    const std::string_view value = nextField(rest);
    if (!validName(value)) return fail("the name must be 1 to 8 of A-Z and 0-9");
    if (!nextField(rest).empty()) return fail("text after the name");
    file_.name = std::string(value);
    return true;
  }

  bool mode(std::string_view rest) {
    if (file_.name.empty()) return fail("a mode before the name statement");
    if (file_.modes.size() >= kDriverMaxModes) return fail("more than 32 modes");
    // Read as int first: 99999 passes parseNumber but does not fit 16 bits, so the range is
    // checked before the casts below.
    int driver = 0, number = 0;
    DriverMode m;
    if (!parseNumber(nextField(rest), driver) || driver < 1 || driver > 32767)
      return fail("the driver number must be 1 to 32767");
    if (!parseNumber(nextField(rest), number) || number > 32767)
      return fail("the mode number must be 0 to 32767");
    m.driver = static_cast<std::int16_t>(driver);
    m.number = static_cast<std::int16_t>(number);
    if (!parseNumber(nextField(rest), m.width) || m.width < 1 || m.width > kDriverMaxSize)
      return fail("the width must be 1 to 2048");
    if (!parseNumber(nextField(rest), m.height) || m.height < 1 || m.height > kDriverMaxSize)
      return fail("the height must be 1 to 2048");
    if (!parseNumber(nextField(rest), m.colours) ||
        (m.colours != 2 && m.colours != 4 && m.colours != 16))
      return fail("the number of colours must be 2, 4 or 16");
    const std::string_view aspect = nextField(rest);
    const std::size_t slash = aspect.find('/');
    // The missing slash is tested first, because npos + 1 would wrap to 0 and take the whole field
    // as the denominator. "4/3/2" fails too: its second part is "3/2", which is no number.
    if (slash == std::string_view::npos || !parseNumber(aspect.substr(0, slash), m.aspectNum) ||
        !parseNumber(aspect.substr(slash + 1), m.aspectDen) || m.aspectNum < 1 ||
        m.aspectNum > 1000 || m.aspectDen < 1 || m.aspectDen > 1000)
      return fail("the aspect must be num/den with both 1 to 1000");
    while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
    while (!rest.empty() && isBlank(rest.back())) rest.remove_suffix(1);
    // Only the outer blanks are gone by now; those between words stay and count towards the 40.
    if (rest.empty() || rest.size() > kMaxDescription)
      return fail("the description must be 1 to 40 characters");
    m.description = std::string(rest);
    // Must run before the push_back below, or the mode would find itself. The driver and number
    // together form the key, so two drivers may share a mode number.
    if (file_.find(m.driver, m.number)) return fail("the mode is offered twice");
    m.palette = defaultPalette(m.colours);
    file_.modes.push_back(std::move(m));
    return true;
  }

  bool palette(std::string_view rest) {
    int driver = 0, number = 0;
    if (!parseNumber(nextField(rest), driver) || !parseNumber(nextField(rest), number))
      return fail("a palette needs a driver and a mode number");
    // The mode is remembered by index, not by address, because a later mode statement can make the
    // vector move its elements.
    std::size_t index = 0;
    while (index < file_.modes.size() &&
           !(file_.modes[index].driver == driver && file_.modes[index].number == number))
      ++index;
    if (index == file_.modes.size()) return fail("a palette for a mode not offered before it");
    if (std::find(palettesSet_.begin(), palettesSet_.end(), index) != palettesSet_.end())
      return fail("a second palette for the mode");
    DriverMode* m = &file_.modes[index];
    std::vector<std::uint8_t> entries;
    // For "palette 1 0 0 10 12 14" the first two numbers chose driver 1, mode 0, and this loop
    // collects 0, 10, 12, 14, which suits a mode of 4 colours.
    for (std::string_view f = nextField(rest); !f.empty(); f = nextField(rest)) {
      int entry = 0;
      if (!parseNumber(f, entry) || entry > 15) return fail("a palette entry must be 0 to 15");
      if (entries.size() == static_cast<std::size_t>(m->colours))
        return fail("more palette entries than the mode has colours");
      entries.push_back(static_cast<std::uint8_t>(entry));
    }
    if (entries.size() != static_cast<std::size_t>(m->colours))
      return fail("fewer palette entries than the mode has colours");
    // Replaces the default only once the whole list has passed.
    m->palette = std::move(entries);
    palettesSet_.push_back(index);
    return true;
  }

  DriverFile& file_;
  std::string& why_;
  int line_ = 0;
  std::vector<std::size_t> palettesSet_;  // modes that have had a palette statement
};

// A blank must follow the words, so "feldwerk driver1" is refused, as is any text after the
// version.
bool magicLine(std::string_view text) {
  if (text.substr(0, kMagic.size()) != kMagic) return false;
  std::string_view rest = text.substr(kMagic.size());
  if (rest.empty() || !isBlank(rest.front())) return false;
  int version = 0;
  return parseNumber(nextField(rest), version) && version == kVersion && nextField(rest).empty();
}

}  // namespace

// The pointer leads into modes and holds only until that vector changes.
const DriverMode* DriverFile::find(std::int16_t driver, std::int16_t mode) const {
  for (const DriverMode& m : modes)
    if (m.driver == driver && m.number == mode) return &m;
  return nullptr;
}

std::int16_t ParseDriverFile(std::span<const std::uint8_t> bytes, DriverFile& file,
                             std::string& why) {
  // Emptied first, so modes from an earlier load cannot mix with this one or count as duplicates.
  file = DriverFile{};
  Parser parser(file, why);
  auto refuse = [&](const std::string& reason) -> std::int16_t {
    why = reason;
    file = DriverFile{};
    return graphDriverInvalid;
  };
  if (bytes.size() > kDriverFileMaxBytes) return refuse("the file is larger than 16 KiB");
  if (bytes.empty()) return refuse("the file is empty");

  const std::string_view all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t pos = 0;
  int lineNo = 0;
  while (pos < all.size()) {
    std::size_t end = all.find('\n', pos);
    if (end == std::string_view::npos) end = all.size();
    std::string_view text = all.substr(pos, end - pos);
    // Steps over the newline. After a last line without one, pos is size + 1, which also ends the
    // loop; a final newline adds no empty line.
    pos = end + 1;
    ++lineNo;
    // Takes off one CR before the length and byte checks, so CR LF costs nothing of the 255; a CR
    // anywhere else is refused below as byte 0x0d.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.size() > kMaxLine)
      return refuse("line " + std::to_string(lineNo) + ": longer than 255 characters");
    for (char c : text) {
      // Plain char may be signed, which would make bytes from 0x80 up negative and print them
      // wrongly in the message.
      const auto u = static_cast<unsigned char>(c);
      if ((u < 32 && c != '\t') || u > 126) {
        char code[8];
        std::snprintf(code, sizeof code, "%02x", u);
        return refuse("line " + std::to_string(lineNo) + ": byte 0x" + code +
                      " is not printable text");
      }
    }
    // The magic must be the very first line; even a comment or a blank line before it is refused.
    if (lineNo == 1) {
      if (!magicLine(text)) return refuse("not a driver file (no \"feldwerk driver 1\" line)");
      continue;
    }
    if (!parser.statement(text, lineNo)) {
      // The parser has already written why, so only the file is cleared here.
      file = DriverFile{};
      return graphDriverInvalid;
    }
  }
  if (!parser.finish()) {
    file = DriverFile{};
    return graphDriverInvalid;
  }
  return graphOk;
}

std::int16_t ParseDriverData(const graph::DataFile& data, DriverFile& file, std::string& why) {
  file = DriverFile{};
  switch (data.status) {
    case graph::DataFileStatus::found:
      break;
    case graph::DataFileStatus::missing:
    case graph::DataFileStatus::unusable:
      why = "driver file " + data.why;
      return graphDriverNotFound;
    case graph::DataFileStatus::tooLarge:
      why = "driver file " + data.where + " is invalid: the file is larger than 16 KiB";
      return graphDriverInvalid;
    case graph::DataFileStatus::noMemory:
      why = "no memory for driver file " + data.where;
      return graphNoDriverMemory;
  }
  // A separate string, so that the file's name can be put before the reason and why stays
  // untouched on success.
  std::string detail;
  const std::int16_t code = ParseDriverFile(data.bytes(), file, detail);
  if (code != graphOk) why = "driver file " + data.where + " is invalid: " + detail;
  return code;
}

std::int16_t LoadDriverFile(const std::string& path, DriverFile& file, std::string& why) {
  // The temporary DataFile lives until the call returns, and the parser copies what it keeps, so
  // no view into its bytes is left behind.
  return ParseDriverData(graph::ReadDataFileAt(path, kDriverFileMaxBytes), file, why);
}

}  // namespace feldwerk
