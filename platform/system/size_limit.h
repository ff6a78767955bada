// Writes past the file size limit (RLIMIT_FSIZE, `ulimit -f`) as errors instead of the end
// of the program.
//
// A write that would make a file larger than the limit raises SIGXFSZ, whose default ends
// the process, and fails with EFBIG only where the signal is ignored or blocked. While a
// SizeLimitAsError lives, SIGXFSZ is blocked for the calling thread, so a write meets the
// limit as it meets a full disk; when it goes, a SIGXFSZ raised meanwhile is taken back
// and the thread's signal mask is as before. The signal's disposition is never touched.
// Where the caller had blocked SIGXFSZ already, nothing changes and nothing is taken back:
// a signal pending then is the caller's. errno is kept as the writes left it. On POSIX
// size_limit_posix.cpp; Windows and the browser have no such limit (size_limit_none.cpp).
#pragma once

namespace feldwerk {

class SizeLimitAsError {
 public:
  SizeLimitAsError();
  ~SizeLimitAsError();
  SizeLimitAsError(const SizeLimitAsError&) = delete;
  SizeLimitAsError& operator=(const SizeLimitAsError&) = delete;

 private:
  // This guard blocked the signal and unblocks it (never where the signal does not exist:
  // size_limit_none.cpp).
  [[maybe_unused]] bool blockedHere_ = false;
};

}  // namespace feldwerk
