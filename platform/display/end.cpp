// The end of the program: the end handler a host may replace, and the default one, the
// only place in the library that ends the process. An end inside the handler goes to the
// default, so a handler that calls into the library cannot recurse.
//
// Relies on the display core for the snapshot, on the trace writer and the recording.
#include <cstdio>
#include <cstdlib>

#include <feldwerk/end.h>

#include "platform/display/display_layer.h"
#include "platform/output/recording.h"
#include "platform/output/trace.h"

namespace feldwerk {
namespace {

EndHandler gHandler = nullptr;  // nullptr: the default
bool gInHandler = false;        // the program's handler is running

// Marks the handler as running for as long as it runs, whether it returns or throws.
struct HandlerRunning {
  HandlerRunning() { gInHandler = true; }
  ~HandlerRunning() { gInHandler = false; }
  HandlerRunning(const HandlerRunning&) = delete;
  HandlerRunning& operator=(const HandlerRunning&) = delete;
};

int exitCode(EndReason reason) {
  switch (reason) {
    case EndReason::KeysExhausted:
      return 3;
    case EndReason::BadSetting:
      return 2;
    case EndReason::CtrlBreak:
    case EndReason::WindowClosed:
    case EndReason::WindowSystemLost:
      break;
  }
  return 255;
}

}  // namespace

EndHandler SetEndHandler(EndHandler handler) {
  const EndHandler previous = gHandler;
  gHandler = handler;
  return previous;
}

void EndProgram(EndReason reason, std::string_view message) {
  const ProgramEnd end{reason, exitCode(reason), message};
  // An end while the handler runs (it called into the library, which ended again) would
  // call the handler again and again until the stack ran out: the default takes it.
  if (gHandler != nullptr && !gInHandler) {
    const HandlerRunning running;
    gHandler(end);
  }
  // A handler that returns: the call that ended cannot go on, so the default ends it.
  DefaultEndHandler(end);
}

void DefaultEndHandler(const ProgramEnd& end) {
  display::writeSnapshotIfAsked();
  trace::close();
  recording::finish();
  if (!end.message.empty())
    std::fprintf(stderr, "feldwerk: %.*s\n", static_cast<int>(end.message.size()),
                 end.message.data());
  std::exit(end.exitCode);
}

}  // namespace feldwerk
