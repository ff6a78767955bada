// The call trace of FELDWERK_TRACE: one line per call of a graphics or console operation,
// in call order, written as the call returns:
//
//   NAME ARG ARG ... -> OUT OUT ...
//
// ARGs are the arguments in order; OUTs (only where there are any) the result, then the
// by-reference outputs. Whole numbers in decimal, booleans true/false, texts in double
// quotes with \" \\ and \xNN (two lower-case hex digits) for every byte outside 32..126.
// Consecutive KeyWaiting calls that report false are one line: "KeyWaiting -> false xN"
// (a single one is plain "KeyWaiting -> false"); it is written before the next line and
// when the trace ends.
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
// when the file cannot be written. A link at path is followed only where output_path.h
// allows, and the file is opened in the folder found, never through a link planted at its
// name meanwhile. Never waits: a FIFO without a reader fails at once. Whether path may be
// written at all (no device, FIFO, ...) is for the caller to check first (CheckOutputPath,
// as display::configure does).
bool openFile(const std::string& path, std::string& why);
void close();  // writes a pending KeyWaiting line, closes the file; harmless when off
inline bool gOn = false;
inline bool on() {
  return gOn;
}

// Builds one line and writes it when it goes out of scope. When the trace is off every
// member is one inline test of gOn, so an unguarded Line costs next to nothing.
class Line {
 public:
  explicit Line(std::string_view name) {
    if (gOn) start(name);
  }
  ~Line() {
    if (gOn) finish();
  }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;

  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) Line& arg(T v) {
    if (gOn) number(static_cast<long long>(v));
    return *this;
  }
  Line& arg(bool v) {
    if (gOn) word(v ? "true" : "false");
    return *this;
  }
  Line& arg(std::string_view text) {
    if (gOn) quotedText(text);
    return *this;
  }
  Line& arg(const char* text) { return arg(std::string_view(text)); }
  // The first out() writes " ->".
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) Line& out(T v) {
    if (gOn) {
      arrow();
      number(static_cast<long long>(v));
    }
    return *this;
  }
  Line& out(bool v) {
    if (gOn) {
      arrow();
      word(v ? "true" : "false");
    }
    return *this;
  }
  Line& out(std::string_view text) {
    if (gOn) {
      arrow();
      quotedText(text);
    }
    return *this;
  }
  Line& out(const char* text) { return out(std::string_view(text)); }
  // An unquoted word as the outcome, for a call that ends the program instead of returning
  // a value ("ReadKeyChar -> ctrl-break").
  Line& outWord(std::string_view w) {
    if (gOn) {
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

// text in double quotes, escaped as in a trace line.
std::string quoted(std::string_view text);

}  // namespace feldwerk::trace
