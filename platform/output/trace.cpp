// The trace writer: formats the lines of trace.h and writes them to the trace file.
//
// Relies on OpenOutputFile and OutputFileRemoved (platform/system/output_file.h) for the
// file, and on write() and ftruncate() on its descriptor, each line written as it ends, so
// the file holds every line at once. The state (trace.h's detail::State) besides the file
// is its name (for the message of a failed write), how much of it is written, and the
// count of KeyWaiting calls that reported false and are not yet written.
//
// A write that fails (a full disk, the file size limit: SizeLimitAsError) ends the trace
// there: what the line got into the file is cut off again (ftruncate), so the trace ends
// on its last whole line; it is reported once on standard error with the file and the
// reason, and no later line is written, since a trace with lines missing in its middle
// would mislead. The program goes on; its exit code stays its own.
#include "platform/output/trace.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/system/output_file.h"
#include "platform/system/quoted.h"
#include "platform/system/size_limit.h"

namespace feldwerk::trace {
namespace {

using detail::state;

void reportFailure(const std::string& what) {
  if (state.failed) return;
  state.failed = true;
  state.on = false;
  std::fprintf(stderr, "feldwerk: trace %s: %s\n",
               QuotedExcerpt(state.path, PathBackslash()).c_str(), what.c_str());
}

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
      if (done > 0 && ftruncate(fd, static_cast<off_t>(state.written)) == 0)
        lseek(fd, static_cast<off_t>(state.written), SEEK_SET);
      errno = error;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  state.written += static_cast<long long>(text.size());
  return true;
}

// line ends in its newline.
void writeRaw(std::string_view line) {
  if (state.failed) return;
  if (!writeWhole(state.file, line))
    reportFailure(std::string("a line could not be written, the trace ends before it: ") +
                  std::strerror(errno));
}

void flushPendingKeyWaiting() {
  if (state.pendingKeyWaitingFalse == 0) return;
  std::string text = "KeyWaiting -> false";
  if (state.pendingKeyWaitingFalse > 1) text += " x" + std::to_string(state.pendingKeyWaitingFalse);
  text += '\n';
  state.pendingKeyWaitingFalse = 0;
  writeRaw(text);
}

void writeLine(std::string_view text) {
  flushPendingKeyWaiting();
  writeRaw(text);
}

}  // namespace

bool openFile(const std::string& path, std::string& why) {
  close();
  const int fd = OpenOutputFile(path, why);
  if (fd < 0) return false;
  state.file = fd;
  state.path = path;
  state.written = 0;
  state.failed = false;
  state.on = true;
  if (!state.atExitRegistered) {
    state.atExitRegistered = true;
    std::atexit(close);
  }
  return true;
}

void close() {
  if (state.file < 0) return;
  flushPendingKeyWaiting();
  if (!state.failed && OutputFileRemoved(state.file))
    reportFailure("the file was removed while the trace was written; its lines are lost");
  if (::close(state.file) != 0)
    reportFailure(std::string("the last lines could not be written: ") + std::strerror(errno));
  state.file = -1;
  state.on = false;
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
  AppendQuoted(text_, text);
}

void keyWaiting(bool result) {
  if (!state.on) return;
  if (result) {
    writeLine("KeyWaiting -> true\n");
  } else {
    ++state.pendingKeyWaitingFalse;
  }
}

}  // namespace feldwerk::trace
