// The recording of a session (recording.h): the key script in memory, grown key by key,
// written once at the end.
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
#include "platform/system/atomic_write.h"
#include "platform/system/quoted.h"

namespace feldwerk::recording {
namespace {

// The script grows key by key, so that a follower learns only what was added: a session
// of many thousand keys (a long key script, a flood of typed keys) costs each key the same.
struct Recording {
  bool on = false;
  std::string path;
  std::string readText;           // the script of the keys read, in order
  std::deque<std::int16_t> seen;  // the key a KeyWaiting reported and nobody read since
  std::string seenText;           // its script
  bool scanRecorded = false;      // the scan code of the extended key just read is in readText
  Follower follower = nullptr;
  std::size_t told = 0;  // how much of readText the follower has been told
};

Recording& state() {
  static Recording r;
  return r;
}

bool gAtExitRegistered = false;

void tellFollower(Recording& r) {
  if (r.follower == nullptr) return;
  r.follower(std::string_view(r.readText).substr(r.told), r.seenText);
  r.told = r.readText.size();
}

// The entries of the key at the front of keys, less a scan code already recorded.
std::deque<std::int16_t> frontKey(const KeyQueue& keys, bool scanRecorded) {
  const std::deque<std::int16_t>& entries = keys.entries();
  if (entries.empty() || scanRecorded) return {};
  if (entries.front() == kExtendedKey && entries.size() > 1) return {entries[0], entries[1]};
  return {entries.front()};
}

void clear(Recording& r) {
  r.readText.clear();
  r.seen.clear();
  r.seenText.clear();
  r.scanRecorded = false;
  r.told = 0;
}

}  // namespace

void start(const std::string& path) {
  finish();
  Recording& r = state();
  r.on = true;
  r.path = path;
  if (path.empty()) return;
  if (!gAtExitRegistered) {
    gAtExitRegistered = true;
    std::atexit(finish);
  }
}

void keyRead(std::int16_t entry, const KeyQueue& rest) {
  Recording& r = state();
  if (!r.on) return;
  const bool hadSeen = !r.seen.empty();
  r.seen.clear();
  r.seenText.clear();
  if (r.scanRecorded) {
    r.scanRecorded = false;
    if (hadSeen) tellFollower(r);
    return;
  }
  std::deque<std::int16_t> key = {entry};
  if (entry == kExtendedKey && !rest.empty()) {
    key.push_back(rest.front());
    r.scanRecorded = true;
  }
  r.readText += KeyScriptText(key);
  tellFollower(r);
}

void keySeen(const KeyQueue& keys) {
  Recording& r = state();
  if (!r.on) return;
  std::deque<std::int16_t> seen = frontKey(keys, r.scanRecorded);
  if (seen == r.seen) return;
  r.seen = std::move(seen);
  r.seenText = KeyScriptText(r.seen);
  tellFollower(r);
}

void follow(Follower follower) {
  Recording& r = state();
  r.follower = follower;
  r.told = 0;
  r.on = r.on || follower != nullptr;
  if (follower != nullptr && !r.readText.empty()) tellFollower(r);
}

void finish() {
  Recording& r = state();
  if (!r.on) return;
  r.on = false;
  const std::string script = r.readText + r.seenText;
  clear(r);
  if (r.path.empty()) return;
  std::string why;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(script.data());
  if (!WriteFileAtomically(r.path, std::span(bytes, script.size()), why))
    std::fprintf(stderr, "feldwerk: recording %s not written: %s\n", QuotedPath(r.path).c_str(),
                 why.c_str());
}

}  // namespace feldwerk::recording
