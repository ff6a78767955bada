// The recording of a session (recording.h): the keys as queue entries in memory, the key
// script written once at the end.
//
// Relies on the key script writer and the atomic write. State lives here; one thread uses
// it.
#include "platform/output/recording.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <span>

#include <feldwerk/keys.h>

#include "platform/keyboard/key_script_text.h"
#include "platform/output/atomic_write.h"
#include "platform/output/trace.h"

namespace feldwerk::recording {
namespace {

struct Recording {
  bool on = false;
  std::string path;
  std::deque<std::int16_t> read;  // the entries of the keys read, in order
  std::deque<std::int16_t> seen;  // the key a KeyWaiting reported and nobody read since
  bool scanRecorded = false;      // the scan code of the extended key just read is in read
};

Recording& state() {
  static Recording r;
  return r;
}

bool gAtExitRegistered = false;

// The entries of the key at the front of keys, less a scan code already recorded.
std::deque<std::int16_t> frontKey(const KeyQueue& keys, bool scanRecorded) {
  const std::deque<std::int16_t>& entries = keys.entries();
  if (entries.empty() || scanRecorded) return {};
  if (entries.front() == kExtendedKey && entries.size() > 1) return {entries[0], entries[1]};
  return {entries.front()};
}

}  // namespace

void start(const std::string& path) {
  finish();
  Recording& r = state();
  r.on = true;
  r.path = path;
  if (!gAtExitRegistered) {
    gAtExitRegistered = true;
    std::atexit(finish);
  }
}

void keyRead(std::int16_t entry, const KeyQueue& rest) {
  Recording& r = state();
  if (!r.on) return;
  r.seen.clear();
  if (r.scanRecorded) {
    r.scanRecorded = false;
    return;
  }
  r.read.push_back(entry);
  if (entry == kExtendedKey && !rest.empty()) {
    r.read.push_back(rest.front());
    r.scanRecorded = true;
  }
}

void keySeen(const KeyQueue& keys) {
  Recording& r = state();
  if (r.on) r.seen = frontKey(keys, r.scanRecorded);
}

void finish() {
  Recording& r = state();
  if (!r.on) return;
  r.on = false;
  std::deque<std::int16_t> keys = std::move(r.read);
  keys.insert(keys.end(), r.seen.begin(), r.seen.end());
  r.read.clear();
  r.seen.clear();
  r.scanRecorded = false;
  const std::string script = KeyScriptText(keys);
  std::string why;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(script.data());
  if (!WriteFileAtomically(r.path, std::span(bytes, script.size()), why))
    std::fprintf(stderr, "feldwerk: recording %s not written: %s\n", trace::quoted(r.path).c_str(),
                 why.c_str());
}

}  // namespace feldwerk::recording
