// The trace writer: formats the lines of trace.h and writes them to the trace file.
//
// Relies on stdio with line buffering. The only state besides the file is the count of
// KeyWaiting calls that reported false and are not yet written.
#include "platform/display/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace feldwerk::trace {
namespace {

// Lines are put together in a Line's text_ and leave through writeLine, which first writes the
// false KeyWaiting results held back so far, so the file keeps the order of the calls. openFile
// has to succeed before a line is written, because writeRaw uses gFile unchecked; gOn is set and
// cleared along with it.
std::FILE* gFile = nullptr;
long long gPendingKeyWaitingFalse = 0;
bool gAtExitRegistered = false;

void writeRaw(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), gFile);
  std::fputc('\n', gFile);
}

// Three false results in a row become one line ending in x3; a single one gets no suffix.
void flushPendingKeyWaiting() {
  if (gPendingKeyWaitingFalse == 0) return;
  std::string text = "KeyWaiting -> false";
  if (gPendingKeyWaitingFalse > 1) text += " x" + std::to_string(gPendingKeyWaitingFalse);
  gPendingKeyWaitingFalse = 0;
  writeRaw(text);
}

void writeLine(std::string_view text) {
  flushPendingKeyWaiting();
  writeRaw(text);
}

void appendQuoted(std::string& to, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  to += '"';
  for (char c : text) {
    // Where char is signed, a byte above 127 would be negative and index kHex out of bounds; as
    // unsigned, 0xE4 is written as \xe4.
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

}  // namespace

bool openFile(const std::string& path, std::string& why) {
  close();
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    why = std::strerror(errno);
    return false;
  }
  std::setvbuf(file, nullptr, _IOLBF, 1 << 16);
  gFile = file;
  gOn = true;
  // atexit runs a function once per registration, so reopening must not register close again.
  if (!gAtExitRegistered) {
    gAtExitRegistered = true;
    std::atexit(close);
  }
  return true;
}

void close() {
  if (gFile == nullptr) return;
  // Has to run while gFile is still open, or a trailing run of false results would be lost.
  flushPendingKeyWaiting();
  std::fclose(gFile);
  gFile = nullptr;
  gOn = false;
}

void Line::start(std::string_view name) {
  text_.reserve(64);
  text_ = name;
}

void Line::finish() {
  writeLine(text_);
}

void Line::arrow() {
  // Only the first call adds the arrow, so several results share one.
  if (hasOut_) return;
  hasOut_ = true;
  text_ += " ->";
}

void Line::number(long long v) {
  text_ += ' ';
  text_ += std::to_string(v);
}

void Line::word(std::string_view w) {
  text_ += ' ';
  text_ += w;
}

void Line::quotedText(std::string_view text) {
  text_ += ' ';
  appendQuoted(text_, text);
}

void keyWaiting(bool result) {
  if (!gOn) return;
  if (result) {
    writeLine("KeyWaiting -> true");
  } else {
    ++gPendingKeyWaitingFalse;
  }
}

std::string quoted(std::string_view text) {
  std::string result;
  appendQuoted(result, text);
  return result;
}

}  // namespace feldwerk::trace
