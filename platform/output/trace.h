// The call trace of FELDWERK_TRACE: one line per call of a graphics or console operation,
// in call order, written as the call returns:
//
//   NAME ARG ARG ... -> OUT OUT ...
//
// ARGs are the arguments in order; OUTs (only where there are any) the result, then the
// by-reference outputs. Whole numbers in decimal, booleans true/false, texts as every
// message quotes them (platform/system/quoted.h): in double quotes with \" \\ and \xNN (two
// lower-case hex digits) for every byte outside 32..126. Consecutive KeyWaiting calls that
// report false are one line: "KeyWaiting -> false xN" (a single one is plain "KeyWaiting ->
// false"); it is written before the next line and when the trace ends.
//
// Every line is in the file as soon as it ends, so a program that crashes leaves every line
// but a pending KeyWaiting count. close() runs at exit (registered by openFile) and from
// the default end handler (end.h). A write that fails (a full disk, the file size limit),
// or a file removed while it is written (found when the trace closes), is reported once on
// standard error, naming the file and the reason: "feldwerk: trace \"t.txt\": a line could
// not be written, the trace ends before it: No space left on device". The trace then ends
// (on() turns false) on its last whole line; the program goes on.
//
// When no trace is asked for, on() is false and callers skip building the line; a Line
// built anyway does nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace feldwerk::trace {

// Starts a trace into path (replacing a trace already open); false, with the reason in why,
// when the file cannot be written. The file is opened by OpenOutputFile
// (platform/system/output_file.h): a link at path is followed only where output_path.h
// allows, never one planted at its name meanwhile, and what was opened is checked on the
// handle before it is emptied. The caller checks path first (CheckOutputPath, as
// display::configure does), so that a path that cannot be used is told at the start.
bool openFile(const std::string& path, std::string& why);
void close();  // writes a pending KeyWaiting line, closes the file; harmless when off

namespace detail {

// The trace's state, all of it: on is read inline by on() and Line, the rest only by
// trace.cpp.
struct State {
  bool on = false;                       // a trace is being written
  int file = -1;                         // its descriptor (OpenOutputFile)
  std::string path;                      // its path, for the message of a failed write
  long long written = 0;                 // bytes in the file: where the next line starts
  bool failed = false;                   // a write failed and was reported
  long long pendingKeyWaitingFalse = 0;  // KeyWaiting calls that said false, not yet written
  bool atExitRegistered = false;         // close() is registered to run at exit
};

inline State state;

}  // namespace detail

inline bool on() {
  return detail::state.on;
}

// Builds one line and writes it when it goes out of scope. When the trace is off every
// member is one inline test of on(), so an unguarded Line costs next to nothing.
class Line {
 public:
  explicit Line(std::string_view name) {
    if (on()) start(name);
  }
  ~Line() {
    if (on()) finish();
  }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) Line& arg(T v) {
    if (on()) number(static_cast<long long>(v));
    return *this;
  }
  Line& arg(bool v) {
    if (on()) word(v ? "true" : "false");
    return *this;
  }
  Line& arg(std::string_view text) {
    if (on()) quotedText(text);
    return *this;
  }
  Line& arg(const char* text) { return arg(std::string_view(text)); }
  // The first out() writes " ->".
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) Line& out(T v) {
    if (on()) {
      arrow();
      number(static_cast<long long>(v));
    }
    return *this;
  }
  Line& out(bool v) {
    if (on()) {
      arrow();
      word(v ? "true" : "false");
    }
    return *this;
  }
  Line& out(std::string_view text) {
    if (on()) {
      arrow();
      quotedText(text);
    }
    return *this;
  }
  Line& out(const char* text) { return out(std::string_view(text)); }
  // An unquoted word as the outcome, for a call that ends the program instead of returning
  // a value ("ReadKeyChar -> ctrl-break").
  Line& outWord(std::string_view w) {
    if (on()) {
      arrow();
      word(w);
    }
    return *this;
  }

 private:
  void start(std::string_view name);
  void finish();
  void arrow();
  void number(long long v);
  void word(std::string_view w);
  void quotedText(std::string_view text);
  std::string text_;
  bool hasOut_ = false;
};

// KeyWaiting's line, with the merging of consecutive false results.
void keyWaiting(bool result);

}  // namespace feldwerk::trace
