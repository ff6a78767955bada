// The recording of FELDWERK_RECORD: every key the program read, written as a key script
// (key_script_text.h) when the program ends, so that FELDWERK_KEYS="$(cat FILE)" replays
// the session on any display, the headless one included, with the same screen and the
// same trace but for the KeyWaiting calls that found no key (how many there are depends on
// how fast a person typed).
//
// A key counts once the program has read it with ReadKeyChar, and so does the key a
// KeyWaiting reported without the program reading it afterwards (a program that ends on
// "any key" looks at it and leaves it): the replay must find it there too. Keys typed
// ahead and never looked at are not part of the session.
//
// The file is written as a whole (WriteFileAtomically, atomic_write.h) at the program's
// end: at exit (registered by start), from the default end handler (Ctrl-Break, the window
// closed, the key script run out), and when the layer is configured again. A write that
// fails is reported once on standard error, naming the file and the reason; an earlier
// file then stays as it was.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <feldwerk/key_queue.h>

namespace feldwerk::recording {

// Starts a recording for path, writing one already under way first. Whether path may be
// written is for the caller to check first (CheckAtomicWritePath, as display::configure
// does).
void start(const std::string& path);

// ReadKeyChar took entry from the queue; rest is what is left in it (for an extended key
// its scan code, which is part of the key even if the program never reads it).
void keyRead(std::int16_t entry, const KeyQueue& rest);

// KeyWaiting found the keys in the queue: the first of them is part of the session.
void keySeen(const KeyQueue& keys);

// Writes the recording and ends it; harmless when none runs.
void finish();

// Tells follower of each key that joins the session, for a display that offers the session
// itself (the page's replay link): added is the script of the keys read since it was last
// told (all of them the first time), pending the script of the key last seen waiting and
// not read, which replaces the one told before (empty: none). The session's script is all
// of added so far, then pending. Starts a recording without a file when none runs; one
// with a file goes on as it was. nullptr stops following.
using Follower = void (*)(std::string_view added, std::string_view pending);
void follow(Follower follower);

}  // namespace feldwerk::recording
