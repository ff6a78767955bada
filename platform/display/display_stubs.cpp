// Placeholder definitions so that the tree links while the display layer is written.
// DELETE this file once real definitions exist.
#include <cstdlib>

#include "platform/display/display.h"
#include "platform/display/key_script.h"
#include "platform/display/trace.h"

namespace feldwerk {
namespace {
// Holds one settings object, one key queue and one open flag for the process and answers from
// these alone. open and close set the flag, isOpen reads it, and keys hands out the queue that
// waitForKeys tests. Nothing here draws, sounds or writes a file, and the trace calls drop their
// arguments.
DisplaySettings gSettings;
KeyQueue gKeys;
bool gOpen = false;
bool no() { return false; }
bool openNo(Framebuffer&, std::string& why) { why = "not yet"; return false; }
void nothing() {}
void presentNothing(Framebuffer&) {}
bool pumpNothing(KeyQueue&, int) { return false; }
void toneNothing(unsigned) {}
}  // namespace
// Opens without touching the framebuffer or the reason, while the window entry below refuses with
// one. toneNothing fills the last two slots of both, since each takes a single unsigned.
const DisplayDriver kHeadlessDisplay = {"headless", [] { return true; },
                                        [](Framebuffer&, std::string&) { return true; },
                                        nothing, presentNothing, pumpNothing, toneNothing,
                                        toneNothing};
const DisplayDriver kWindowDisplay = {"window", no, openNo, nothing, presentNothing,
                                      pumpNothing, toneNothing, toneNothing};
namespace display {
void init() {}
const DisplaySettings& settings() { return gSettings; }
bool open(Framebuffer&, std::string&) { return gOpen = true; }
void close() { gOpen = false; }
bool isOpen() { return gOpen; }
KeyQueue& keys() { return gKeys; }
// Returns at once while a key is queued; on an empty queue the process ends with code 3.
void waitForKeys(int) {
  if (gKeys.empty()) exitProgram(3);
}
void tone(unsigned) {}
void waitMs(unsigned) {}
void exitProgram(int code) { std::exit(code); }
}  // namespace display
bool WriteSnapshotPng(const Framebuffer&, const std::string&, std::string&) { return false; }
bool ParseKeyScript(std::string_view, KeyQueue&, KeyScriptError&) { return true; }
// ASCII maps to itself, so 65 gives 65; from 128 up the result is -1, as for U+00E4 (228).
int UnicodeToCp437(char32_t c) { return c < 128 ? int(c) : -1; }
namespace trace {
bool openFile(const std::string&) { return false; }
void close() {}
Line::Line(std::string_view) {}
Line::~Line() {}
Line& Line::arg(bool) { return *this; }
Line& Line::arg(std::string_view) { return *this; }
Line& Line::out(bool) { return *this; }
Line& Line::out(std::string_view) { return *this; }
void Line::arrow() {}
Line& Line::number(long long) { return *this; }
void keyWaiting(bool) {}
}  // namespace trace
}  // namespace feldwerk
