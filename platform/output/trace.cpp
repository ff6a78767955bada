// The trace writer: formats the lines of trace.h and writes them to the trace file.
//
// Relies on stdio with line buffering. The state besides the file is its name (for the
// message of a failed write) and the count of KeyWaiting calls that reported false and
// are not yet written.
//
// A write that fails (a full disk, a size limit) ends the trace there: it is reported once
// on standard error with the file and the reason, and no later line is written, since a
// trace with lines missing in its middle would mislead. The program goes on; its exit code
// stays its own.
#include "platform/output/trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/output/windows_files.h"

namespace feldwerk::trace {
namespace {

std::FILE* gFile = nullptr;
std::string gPath;
bool gFailed = false;  // a write failed and was reported
long long gPendingKeyWaitingFalse = 0;
bool gAtExitRegistered = false;

void reportFailure(const std::string& what) {
  if (gFailed) return;
  gFailed = true;
  gOn = false;
  std::fprintf(stderr, "feldwerk: trace %s: %s\n", quoted(gPath).c_str(), what.c_str());
}

void writeRaw(std::string_view text) {
  if (gFailed) return;
  if (std::fwrite(text.data(), 1, text.size(), gFile) != text.size() ||
      std::fputc('\n', gFile) == EOF)
    reportFailure(std::string("a line could not be written, the trace ends before it: ") +
                  std::strerror(errno));
}

// The file was removed (or renamed away and replaced) while the trace was written: its
// lines went to a file nobody can open any more.
// (On Windows the file cannot be removed while it is open.)
bool removedWhileWritten() {
#ifdef _WIN32
  return false;
#else
  struct stat st {};
  return fstat(fileno(gFile), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0;
#endif
}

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
#ifdef _WIN32
  std::FILE* file = windows_files::OpenForTrace(path, why);
  if (file == nullptr) return false;
#else
  // O_NONBLOCK: a FIFO without a reader fails here (ENXIO) instead of stopping the program
  // until one comes; it is cleared again for the writes.
  const int fd =
      open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  const int flags = fcntl(fd, F_GETFL);
  std::FILE* file =
      flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 ? nullptr : fdopen(fd, "w");
  if (file == nullptr) {
    why = std::strerror(errno);
    ::close(fd);
    return false;
  }
#endif
  std::setvbuf(file, nullptr, _IOLBF, 1 << 16);
  gFile = file;
  gPath = path;
  gFailed = false;
  gOn = true;
  if (!gAtExitRegistered) {
    gAtExitRegistered = true;
    std::atexit(close);
  }
  return true;
}

void close() {
  if (gFile == nullptr) return;
  flushPendingKeyWaiting();
  if (!gFailed && removedWhileWritten())
    reportFailure("the file was removed while the trace was written; its lines are lost");
  if (std::fclose(gFile) != 0)
    reportFailure(std::string("the last lines could not be written: ") + std::strerror(errno));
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
