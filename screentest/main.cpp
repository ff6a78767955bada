// feldwerk-screen-test: runs a feldwerk program headless with a key script and compares
// the screen it leaves (and its trace) with the stored ones; with --update (or
// FELDWERK_UPDATE=1 in the environment) stores them instead.
//
//   feldwerk-screen-test --keys FILE --snapshot PNG [--trace FILE] [--adapter vga|ega|cga|herc]
//                        [--name NAME] [--out FOLDER] [--update] -- PROGRAM [ARG ...]
//
// The program runs with FELDWERK_DISPLAY=headless, FELDWERK_CLOCK=virtual, the adapter
// (vga when not given) and the key script's text as FELDWERK_KEYS; the line ends at the
// end of the key script file are not keys. It runs in the current folder, with its
// arguments as given, never through a shell. What it leaves goes into FOLDER (default
// screen-test-NAME in the current folder): actual.png and actual.trace, and on a mismatch
// report.html with expected.png, actual.png and difference.png beside it; these five
// names are replaced at the start, nothing else in FOLDER is touched.
//
// Exit codes: 0 the screen (and trace) as stored, or stored; 1 a mismatch; 2 a test that
// cannot run: bad arguments, a key script that is missing or cannot be read, a stored file
// that is missing or cannot be read, a program that does not start, crashes or writes no
// snapshot. Nothing stored is written to but in update mode.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/keyboard/key_script.h"
#include "platform/system/atomic_write.h"
#include "platform/system/quoted.h"
#include "screentest/picture.h"
#include "screentest/report.h"
#include "screentest/run_program.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace feldwerk;
using namespace feldwerk::screentest;

namespace {

constexpr const char* kUsage =
    "usage: feldwerk-screen-test --keys FILE --snapshot PNG [--trace FILE]\n"
    "         [--adapter vga|ega|cga|herc] [--name NAME] [--out FOLDER] [--update]\n"
    "         -- PROGRAM [ARG ...]\n";

struct Options {
  std::string keys, snapshot, trace, adapter = "vga", name, out;
  bool update = false;
  std::vector<std::string> command;
  std::vector<std::string> given;  // the arguments as given, for the update command
};

std::string gName = "screen test";

int fail(int code, const std::string& message) {
  std::fprintf(stderr, "feldwerk-screen-test: %s: %s\n", gName.c_str(), message.c_str());
  return code;
}

// A word as a POSIX shell reads it back, for a command line shown to a person.
std::string shellWord(const std::string& word) {
  if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789-_./=:+,@%") == std::string::npos)
    return word;
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

bool parse(int argc, char** argv, Options& o, std::string& why) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--") {
      o.command.assign(argv + i + 1, argv + argc);
      break;
    }
    o.given.emplace_back(arg);
    if (arg == "--update") {
      o.update = true;
      continue;
    }
    std::string* value = arg == "--keys"       ? &o.keys
                         : arg == "--snapshot" ? &o.snapshot
                         : arg == "--trace"    ? &o.trace
                         : arg == "--adapter"  ? &o.adapter
                         : arg == "--name"     ? &o.name
                         : arg == "--out"      ? &o.out
                                               : nullptr;
    if (value == nullptr) return why = "unknown argument " + Quoted(std::string(arg)), false;
    if (++i == argc) return why = std::string(arg) + " needs a value", false;
    *value = argv[i];
    o.given.emplace_back(argv[i]);
  }
  if (o.keys.empty() || o.snapshot.empty()) return why = "--keys and --snapshot are needed", false;
  if (o.command.empty()) return why = "no program after --", false;
  if (o.adapter != "vga" && o.adapter != "ega" && o.adapter != "cga" && o.adapter != "herc")
    return why = "--adapter " + Quoted(o.adapter) + " is not one of: vga ega cga herc", false;
  return true;
}

// The whole of a regular file; false with the reason.
bool readFile(const std::string& path, std::string& bytes, std::string& why) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) return why = "it does not exist", false;
  if (!fs::is_regular_file(status)) return why = "it is not a regular file", false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return why = std::strerror(errno), false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (in.bad()) return why = std::strerror(errno), false;
  return true;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool writeFile(const std::string& path, std::span<const std::uint8_t> bytes, std::string& why) {
  return WriteFileAtomically(path, bytes, why);
}

bool writeFile(const std::string& path, const std::string& text, std::string& why) {
  return writeFile(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                   why);
}

// The environment of the program: the test's own, less every setting the test makes or
// that would make the program write elsewhere, and the test's settings.
std::vector<std::string> programEnvironment(const Options& o, const std::string& script,
                                            const std::string& snapshot, const std::string& trace) {
  const char* made[] = {
      "FELDWERK_DISPLAY=", "FELDWERK_ADAPTER=", "FELDWERK_KEYS=",   "FELDWERK_SNAPSHOT=",
      "FELDWERK_CLOCK=",   "FELDWERK_TRACE=",   "FELDWERK_RECORD=", "FELDWERK_UPDATE="};
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry = *e;
    bool drop = false;
    for (const char* prefix : made) drop = drop || entry.starts_with(prefix);
    if (!drop) env.emplace_back(entry);
  }
  env.push_back("FELDWERK_DISPLAY=headless");
  env.push_back("FELDWERK_CLOCK=virtual");
  env.push_back("FELDWERK_ADAPTER=" + o.adapter);
  env.push_back("FELDWERK_KEYS=" + script);
  env.push_back("FELDWERK_SNAPSHOT=" + snapshot);
  if (!trace.empty()) env.push_back("FELDWERK_TRACE=" + trace);
  return env;
}

std::string updateCommand(const Options& o) {
  if (!o.name.empty()) return "FELDWERK_UPDATE=1 ctest -R " + shellWord("^" + o.name + "$");
  std::string command = "feldwerk-screen-test --update";
  for (const std::string& a : o.given)
    if (a != "--update") command += " " + shellWord(a);
  command += " --";
  for (const std::string& a : o.command) command += " " + shellWord(a);
  return command;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  std::string why;
  if (!parse(argc, argv, o, why)) {
    std::fprintf(stderr, "feldwerk-screen-test: %s\n%s", why.c_str(), kUsage);
    return 2;
  }
  gName = o.name.empty() ? fs::path(o.snapshot).stem().string() : o.name;
  if (const char* update = std::getenv("FELDWERK_UPDATE"); update != nullptr && *update != '\0') {
    if (std::string_view(update) == "1") {
      o.update = true;
    } else if (std::string_view(update) != "0") {
      return fail(2, "FELDWERK_UPDATE=" + Quoted(update) + " is not 1 (store) or 0 (compare)");
    }
  }

  std::string script;
  if (!readFile(o.keys, script, why))
    return fail(2, "cannot read the key script " + QuotedPath(o.keys) + ": " + why);
  while (!script.empty() && (script.back() == '\n' || script.back() == '\r')) script.pop_back();
  KeyQueue keys;
  KeyScriptError error;
  if (!ParseKeyScript(script, keys, error))
    return fail(2, "the key script " + QuotedPath(o.keys) + ": position " +
                       std::to_string(error.position) + ": " + error.reason);

  // The stored files first: a test that cannot compare says so before it runs anything.
  Picture expected;
  std::string expectedTrace;
  if (!o.update) {
    for (const std::string* stored : {&o.snapshot, &o.trace}) {
      if (!stored->empty() && !fs::exists(*stored))
        return fail(2, "there is no stored " +
                           std::string(stored == &o.snapshot ? "snapshot " : "trace ") +
                           QuotedPath(*stored) + "; make it with: " + updateCommand(o));
    }
    if (!ReadPicture(o.snapshot, expected, why))
      return fail(2, "the stored snapshot " + QuotedPath(o.snapshot) + " cannot be read: " + why);
    if (!o.trace.empty() && !readFile(o.trace, expectedTrace, why))
      return fail(2, "the stored trace " + QuotedPath(o.trace) + " cannot be read: " + why);
  }

  const fs::path out = o.out.empty() ? fs::path("screen-test-" + gName) : fs::path(o.out);
  std::error_code made;
  fs::create_directories(out, made);
  if (!fs::is_directory(out))
    return fail(2, "cannot make the folder " + QuotedPath(out.string()) + ": " + made.message());
  const fs::path actualPng = out / "actual.png", actualTrace = out / "actual.trace",
                 report = out / "report.html";
  for (const char* old :
       {"actual.png", "actual.trace", "expected.png", "difference.png", "report.html"}) {
    std::error_code ignored;
    fs::remove(out / old, ignored);
  }

  const ProgramEnd end = RunProgram(o.command,
                                    programEnvironment(o, script, actualPng.string(),
                                                       o.trace.empty() ? "" : actualTrace.string()),
                                    why);
  if (!end.started) return fail(2, "cannot start " + QuotedPath(o.command[0]) + ": " + why);
  if (end.signalled)
    return fail(2, QuotedPath(o.command[0]) + " was ended by signal " + std::to_string(end.code) +
                       " (" + strsignal(end.code) + ")");
  Picture actual;
  if (!ReadPicture(actualPng.string(), actual, why))
    return fail(2, QuotedPath(o.command[0]) + " left no snapshot (exit code " +
                       std::to_string(end.code) +
                       "): it must open graphics mode, and end or wait for a key there");
  std::string actualTraceText;
  if (!o.trace.empty() && !readFile(actualTrace.string(), actualTraceText, why))
    return fail(2, QuotedPath(o.command[0]) + " left no trace: " + why);

  if (o.update) {
    std::string bytes;
    for (const auto& [from, to] :
         {std::pair{actualPng.string(), o.snapshot}, std::pair{actualTrace.string(), o.trace}}) {
      if (to.empty()) continue;
      std::error_code ignored;
      if (fs::path(to).has_parent_path())
        fs::create_directories(fs::path(to).parent_path(), ignored);
      if (!readFile(from, bytes, why) || !writeFile(to, bytes, why))
        return fail(2, "cannot store " + QuotedPath(to) + ": " + why);
      std::fprintf(stderr, "feldwerk-screen-test: %s: stored %s\n", gName.c_str(),
                   QuotedPath(to).c_str());
    }
    return 0;
  }

  const bool sameSize = expected.width == actual.width && expected.height == actual.height;
  Difference difference;
  if (sameSize) difference = Compare(expected, actual);
  TraceDifference traceDifference;
  if (!o.trace.empty())
    traceDifference = CompareTraces(linesOf(expectedTrace), linesOf(actualTraceText));
  if (sameSize && difference.changed == 0 && !traceDifference.differs) {
    std::fprintf(stderr, "feldwerk-screen-test: %s: the screen%s as stored\n", gName.c_str(),
                 o.trace.empty() ? " is" : " and the trace are");
    return 0;
  }

  Report page{gName,
              updateCommand(o),
              end.code,
              expected,
              actual,
              sameSize ? &difference : nullptr,
              o.trace.empty() ? nullptr : &traceDifference};
  if (!writeFile((out / "expected.png").string(), EncodePicture(expected), why) ||
      (sameSize &&
       !writeFile((out / "difference.png").string(), EncodePicture(difference.marked), why)) ||
      !writeFile(report.string(), ReportHtml(page), why))
    return fail(2, "cannot write the report in " + QuotedPath(out.string()) + ": " + why);
  std::string verdict;
  if (!sameSize) {
    verdict = "the screen is " + std::to_string(actual.width) + " x " +
              std::to_string(actual.height) + ", the stored snapshot " +
              std::to_string(expected.width) + " x " + std::to_string(expected.height);
  } else if (difference.changed != 0) {
    verdict = std::to_string(difference.changed) + " pixels of the screen changed, within " +
              RectangleText(difference);
  }
  if (traceDifference.differs) {
    if (!verdict.empty()) verdict += "; ";
    verdict += "the trace differs from line " + std::to_string(traceDifference.line) + " on";
  }
  std::error_code ignored;
  const fs::path absolute = fs::absolute(report, ignored);
  return fail(1, verdict + "\n  report: " + absolute.string());
}
