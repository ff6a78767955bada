// The keyboard queue between the display (which fills it) and the console layer (which
// empties it). An entry is a character code 0..255; an extended key is two entries, 0 and
// its scan code; kKeyBreak marks Ctrl-Break.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace feldwerk {

inline constexpr std::int16_t kKeyBreak = -1;

class KeyQueue {
 public:
  void pushChar(std::uint8_t c) { entries_.push_back(c); }
  void pushExtended(std::uint8_t scan) {
    entries_.push_back(0);
    entries_.push_back(scan);
  }
  void pushBreak() { entries_.push_back(kKeyBreak); }

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  std::int16_t front() const { return entries_.front(); }
  std::int16_t pop() {
    std::int16_t e = entries_.front();
    entries_.pop_front();
    return e;
  }
  void clear() { entries_.clear(); }
  // Entries in queue order, for tests.
  const std::deque<std::int16_t>& entries() const { return entries_; }

 private:
  std::deque<std::int16_t> entries_;
};

}  // namespace feldwerk
