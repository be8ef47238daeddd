// The three operations' own work on the chart table. Each finds the entry that answers a call;
// the exported frame (interface/exports.cpp) converts the caller's text before and composes the
// caller's answer after. Nothing here knows of UTF-16 or of result texts.
#ifndef TUNELEDGER_SEARCH_OPERATIONS_H
#define TUNELEDGER_SEARCH_OPERATIONS_H

#include <cstddef>
#include <cstdint>

#include "data/chart_table.h"

namespace tuneledger {

// What an operation answers when no entry answers the call.
inline constexpr int NoEntry = -1;

// FoodPicker: `index` itself when it lies from 0 to LastEntryIndex, else NoEntry.
int Lookup(std::int32_t index);

// The hits a search keeps for a caller paging through them (asking again from the entry after
// each answer): once a call asks from the entry after the one before answered, the search goes on
// past its hit and keeps the next hits, up to MostHits of them within some WindowEntries entries,
// and the calls after it find theirs here (search/paging.h).
struct KeptHits {
  static constexpr int MostHits = 64;
  static constexpr int WindowEntries = 1024;
  int last;        // what the last call answered
  int from, upto;  // the hits of the entries from `from` to `upto` (excluded) are known:
  int count;       // `hits[0]` to `hits[count - 1]`, in order
  int next;        // the first kept hit past `last`: 1 + the kept hit answered last
  std::int16_t hits[MostHits];
};

// What a thread keeps of its last text or filter of at most `Longest` bytes, and its hits. Plain
// data: all zero keeps nothing.
template <std::size_t Longest>
struct Paging {
  std::size_t length;  // of `text`; 0 when none is kept
  KeptHits kept;
  char text[Longest];  // as the caller gave it, before folding
};

using TextPaging = Paging<LongestEntry>;  // a longer text is in no entry

// FoodPickerText: the first entry from `start` on that contains the `length` bytes of `text`,
// A to Z folded, or NoEntry. Folds `text` in place. With `paging`, the calling thread's, `text`
// (another than the one it keeps) is kept there from now on, and a caller paging through its hits
// mostly finds the next one there.
int TextSearch(char* text, std::size_t length, std::int32_t start, TextPaging* paging = nullptr);

// TextSearch for the text `paging` keeps (the caller passed it again, as the interface has seen):
// its bytes are copied into a field of the search's own only where a search needs them.
int KeptText(std::int32_t start, TextPaging& paging);

// The longest filter, in bytes, that counts; a longer one finds nothing.
inline constexpr std::size_t LongestFilter = 2999;
using FilterPaging = Paging<LongestFilter>;

// FoodPickerFilter: the first entry from `start` on that contains every ';'-closed term of the
// `length` bytes of `filter`, or NoEntry (always, when `length` exceeds LongestFilter). Folds and
// compacts `filter` in place. With `paging`, as for TextSearch.
int TermFilter(char* filter, std::size_t length, std::int32_t start, FilterPaging* paging = nullptr);

// TermFilter for the filter `paging` keeps, as KeptText.
int KeptFilter(std::int32_t start, FilterPaging& paging);

// Where a search from `start` begins: entries below 0 don't exist, so a negative start is 0.
inline int FirstSearched(std::int32_t start) { return start < 0 ? 0 : start; }

}  // namespace tuneledger

#endif
