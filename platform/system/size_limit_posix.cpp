// SizeLimitAsError on POSIX signals (size_limit.h): pthread_sigmask to block SIGXFSZ for
// the thread, sigpending and sigtimedwait (without waiting) to take back one raised
// meanwhile.
#include "platform/system/size_limit.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <ctime>

namespace feldwerk {

SizeLimitAsError::SizeLimitAsError() {
  sigset_t xfsz, before;
  sigemptyset(&xfsz);
  sigaddset(&xfsz, SIGXFSZ);
  if (pthread_sigmask(SIG_BLOCK, &xfsz, &before) != 0) return;
  // Not blocked before, so none was pending: any SIGXFSZ pending later is the writes'.
  blockedHere_ = sigismember(&before, SIGXFSZ) == 0;
}

// Keeps errno: the caller reads the failed write's.
SizeLimitAsError::~SizeLimitAsError() {
  if (!blockedHere_) return;
  const int error = errno;
  sigset_t xfsz, pending;
  sigemptyset(&xfsz);
  sigaddset(&xfsz, SIGXFSZ);
  if (sigpending(&pending) == 0 && sigismember(&pending, SIGXFSZ) == 1) {
    const timespec now{0, 0};
    sigtimedwait(&xfsz, nullptr, &now);
  }
  pthread_sigmask(SIG_UNBLOCK, &xfsz, nullptr);
  errno = error;
}

}  // namespace feldwerk
