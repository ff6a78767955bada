// The end of the program: the one way the library ends a program, and how a host takes it
// over.
//
// The library never ends a process by itself. Every way the platform ends the program
// goes through EndProgram, which calls the program's end handler:
//
//   reason            exit code  what causes it
//   CtrlBreak         255        ReadKeyChar reached a Ctrl-Break in the key queue
//   WindowClosed      255        the person closed the display's window
//   WindowSystemLost  255        the connection to the window system broke (X server gone)
//   KeysExhausted     3          a key was waited for and none can ever come (a key script
//                                ran out on the headless display, or no screen is open)
//   BadSetting        2          a platform setting (settings.h) cannot be used
//
// The default handler (DefaultEndHandler) writes the snapshot if one is asked for and a
// screen is open, ends the trace, writes "feldwerk: <message>" on standard error when the
// message is not empty, and exits with the code.
//
// A host installs its own with SetEndHandler. Its handler must not return: it ends the
// process its own way, or throws an exception of its own, which passes out of the
// library call that ended (ReadKeyChar, KeyWaiting, WaitMs, InitConsole, InitGraph, or an
// editor of the field module). The library is exception-neutral: nothing it holds is left
// half done, and after the host has caught the exception, CloseGraph (which writes the
// snapshot, if asked for) and a new InitGraph work as at the start. The keys queued
// behind a Ctrl-Break stay queued; the graphics settings are those the interrupted call
// left, until InitGraph resets them. A handler that returns all the same is followed by
// the default handler: the library cannot go on from where it stopped.
//
// A handler may call into the library (to draw a last screen, to read a key), but an end
// that happens while it runs (the keys ran out again, another Ctrl-Break) does not call
// it a second time: that end goes straight to the default handler, with its own reason,
// message and exit code. Once the handler has thrown, the next end calls it again.
//
// The window system lost is the exception to exception-neutrality: the window display
// cannot be opened again in that process (another display can). See window.h.
//
// One thread calls everything; the handler runs on it.
#pragma once

#include <string_view>

namespace feldwerk {

enum class EndReason { CtrlBreak, WindowClosed, WindowSystemLost, KeysExhausted, BadSetting };

struct ProgramEnd {
  EndReason reason;
  int exitCode;  // 255, 3 or 2, as in the table above
  // What went wrong, in a sentence without the "feldwerk: " in front; empty for the
  // person's own choices (Ctrl-Break, the window closed), which the default reports not.
  std::string_view message;
};

using EndHandler = void (*)(const ProgramEnd& end);

// Installs handler (nullptr: the default again) and returns the one it replaces (nullptr
// for the default).
EndHandler SetEndHandler(EndHandler handler);

// Ends the program for reason through the end handler; message as in ProgramEnd. A display
// of the host's may call it too (displays usually report closed or lost from pump and
// sleepMs instead, display.h).
[[noreturn]] void EndProgram(EndReason reason, std::string_view message = {});

// Snapshot, trace end, the message on standard error, exit with end.exitCode.
[[noreturn]] void DefaultEndHandler(const ProgramEnd& end);

}  // namespace feldwerk
