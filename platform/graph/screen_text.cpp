// The reports of <feldwerk/screen_text.h>: one listener pointer, and how deep the field
// editors are nested, so that only the outermost editor's start and end are reported.
//
// The graphics library calls the screen_text:: reports of screen_text.h only where
// listening() says a listener is set; the field module calls the Note functions always.
#include "platform/graph/screen_text.h"

#include <feldwerk/screen_text.h>

namespace feldwerk {
namespace {

const ScreenTextListener* gListener = nullptr;
int gFieldDepth = 0;  // editors running, one inside the other

}  // namespace

void ListenToScreenText(const ScreenTextListener* listener) {
  gListener = listener;
}

void NoteFieldStarted(FieldKind kind, double min, double max) {
  if (gFieldDepth++ == 0 && gListener != nullptr) gListener->fieldStarted(kind, min, max);
}

void NoteFieldBar(ScreenArea bar) {
  if (gListener != nullptr) gListener->fieldBar(bar);
}

void NoteFieldEnded(std::uint8_t code) {
  if (gFieldDepth > 0 && --gFieldDepth == 0 && gListener != nullptr) gListener->fieldEnded(code);
}

namespace screen_text {

bool listening() {
  return gListener != nullptr;
}

void drawn(ScreenArea box, std::string_view text) {
  if (gListener != nullptr && !text.empty()) gListener->text(box, text);
}

void painted(ScreenArea area) {
  if (gListener != nullptr) gListener->painted(area);
}

void cleared() {
  // An editor that a program's end left running (Ctrl-Break) ends with its screen.
  gFieldDepth = 0;
  if (gListener != nullptr) gListener->cleared();
}

}  // namespace screen_text
}  // namespace feldwerk
