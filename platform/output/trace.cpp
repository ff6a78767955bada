// The trace writer: formats the lines of trace.h and writes them to the trace file.
//
// Relies on the POSIX file calls (on Windows the C runtime's, on a file windows_files.h
// opens), each line written with write() as it ends, so the file holds every line at once. The
// state besides the file is its name (for the message of a failed write), how much of it is
// written, and the count of KeyWaiting calls that reported false and are not yet written.
//
// A write that fails (a full disk, the file size limit: SizeLimitAsError) ends the trace
// there: what the line got into the file is cut off again (ftruncate), so the trace ends
// on its last whole line; it is reported once on standard error with the file and the
// reason, and no later line is written, since a trace with lines missing in its middle
// would mislead. The program goes on; its exit code stays its own.
#include "platform/output/trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/output/output_path.h"
#include "platform/output/size_limit.h"
#include "platform/output/windows_files.h"

namespace feldwerk::trace {
namespace {

int gFile = -1;
std::string gPath;
long long gWritten = 0;  // bytes in the file: where the next line starts
bool gFailed = false;    // a write failed and was reported
long long gPendingKeyWaitingFalse = 0;
bool gAtExitRegistered = false;

void reportFailure(const std::string& what) {
  if (gFailed) return;
  gFailed = true;
  gOn = false;
  std::fprintf(stderr, "feldwerk: trace %s: %s\n", quoted(gPath).c_str(), what.c_str());
}

#ifndef _WIN32
// Opens name in the open folder for the trace: created or emptied, never through a link
// planted at the name since the check (O_NOFOLLOW). O_NONBLOCK: a FIFO without a reader
// fails here (ENXIO) instead of stopping the program until one comes; it is cleared again
// for the writes. -1 with errno.
int openTraceAt(int folder, const std::string& name) {
  const int fd =
      openat(folder, name.c_str(),
             O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  return fd;
}
#endif

// Writes text whole, or cuts the file back to where it began and returns false with errno
// (EIO for a write that wrote nothing). A device that cannot be cut (/dev/full) has no
// part of a line to lose.
bool writeWhole(int fd, std::string_view text) {
  const SizeLimitAsError sizeLimit;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int error = n < 0 ? errno : EIO;
      if (done > 0 && ftruncate(fd, static_cast<off_t>(gWritten)) == 0)
        lseek(fd, static_cast<off_t>(gWritten), SEEK_SET);
      errno = error;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  gWritten += static_cast<long long>(text.size());
  return true;
}

// line ends in its newline.
void writeRaw(std::string_view line) {
  if (gFailed) return;
  if (!writeWhole(gFile, line))
    reportFailure(std::string("a line could not be written, the trace ends before it: ") +
                  std::strerror(errno));
}

// The file was removed (or renamed away and replaced) while the trace was written: its
// lines went to a file nobody can open any more. (On Windows it cannot be removed while the
// trace holds it open.)
bool removedWhileWritten() {
#ifdef _WIN32
  return false;
#else
  struct stat st {};
  return fstat(gFile, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0;
#endif
}

void flushPendingKeyWaiting() {
  if (gPendingKeyWaitingFalse == 0) return;
  std::string text = "KeyWaiting -> false";
  if (gPendingKeyWaitingFalse > 1) text += " x" + std::to_string(gPendingKeyWaitingFalse);
  text += '\n';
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
  // The name is checked and the file opened by windows_files.h's rules.
  const int fd = windows_files::OpenForTrace(path, why);
  if (fd < 0) return false;
#else
  OutputPlace place;
  if (!ResolveOutputPath(path, place, why)) return false;
  const int fd = openTraceAt(place.folder, place.name);
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
#endif
  gFile = fd;
  gPath = path;
  gWritten = 0;
  gFailed = false;
  gOn = true;
  if (!gAtExitRegistered) {
    gAtExitRegistered = true;
    std::atexit(close);
  }
  return true;
}

void close() {
  if (gFile < 0) return;
  flushPendingKeyWaiting();
  if (!gFailed && removedWhileWritten())
    reportFailure("the file was removed while the trace was written; its lines are lost");
  if (::close(gFile) != 0)
    reportFailure(std::string("the last lines could not be written: ") + std::strerror(errno));
  gFile = -1;
  gOn = false;
}

void Line::start(std::string_view name) {
  text_.reserve(64);
  text_ = name;
}

void Line::finish() {
  text_ += '\n';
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
    writeLine("KeyWaiting -> true\n");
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
