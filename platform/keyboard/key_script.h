// The key script of FELDWERK_KEYS: the keys typed, in order.
//
// Every character stands for the key that types it; non-ASCII characters are read as
// UTF-8 and mapped to code page 437 (one without a code there is an error). "{" opens a
// named key:
//   {enter} 13  {esc} 27  {bksp} 8  {tab} 9
//   {up} {down} {left} {right}   extended 72 80 75 77
//   {home} 71 {end} 79 {pgup} 73 {pgdn} 81 {ins} 82 {del} 83   (extended)
//   {f1} .. {f10}                extended 59 .. 68
//   {shift-f1} {ctrl-f1} {alt-f1} .. (to f10)   extended 84.. 94.. 104..
//   {shift-tab} 15  {ctrl-left} 115 {ctrl-right} 116 {ctrl-end} 117 {ctrl-pgdn} 118
//   {ctrl-home} 119 {ctrl-pgup} 132                      (extended)
//   {alt-a} .. {alt-z}           extended, the letter's scan code
//   {ctrl-a} .. {ctrl-z}         the characters 1 .. 26
//   {ext:N}                      any extended key with scan code N (0..255)
//   {chr:N}                      the character with code N (1..255)
//   {ctrl-break}                 Ctrl-Break
//   {{                           a "{" itself
// Names are matched without regard to case ({Enter}, {F1}); N is written in decimal.
// Every other byte below 128 is the character with that code, "}" and control characters
// included.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <feldwerk/key_queue.h>

#include "platform/keyboard/cp437.h"

namespace feldwerk {

struct KeyScriptError {
  std::size_t position = 0;  // byte offset in the script, counted from 1
  std::string reason;
};

// Appends the keys of script to keys. On an error returns false, says where and why, and
// leaves keys as they were.
bool ParseKeyScript(std::string_view script, KeyQueue& keys, KeyScriptError& error);

}  // namespace feldwerk
