// The portable variant of FindFolded: eight bytes in a 64-bit word, on every processor.
#include "search/kernels/scan_loop.h"
#include "search/kernels/word_lanes.h"

namespace tuneledger {

[[gnu::noinline]] const char* FindFoldedWords(const char* begin, const char* end, const Needle& needle) {
  return FindByRareBytes<WordLanes<std::uint64_t>>(begin, end, needle);
}

// The portable variant serves where no other does, and as a fallback elsewhere: its check of
// many entries keeps its code small.
std::uint64_t EntriesHoldingWords(const Needle& needle, int base, std::uint64_t entries) {
  return MarkByFinding(FindFoldedWords, needle, base, entries);
}

}  // namespace tuneledger
