// The chart table as the library holds it: constant data built from data/chart.txt when the
// library is compiled (see embed_chart.cmake, and pipeline.cmake for every file made from the
// table).
//
// Layout: EntryBytes holds every entry's text, each followed by its NUL terminator, one after
// the other in table order, then ReadPadding zero bytes. EntryOffsets[i] is where entry i starts
// in EntryBytes, and EntryOffsets[EntryCount] is where the padding starts, so an entry's length
// needs no strlen.
// Both arrays are plain constants without pointers: the loader has nothing to relocate.
#ifndef TUNELEDGER_DATA_CHART_TABLE_H
#define TUNELEDGER_DATA_CHART_TABLE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tuneledger {

inline constexpr int EntryCount = 11084;
// The highest index any operation accepts. Entries 11082 and 11083 are stored but never given
// out or searched.
inline constexpr int LastEntryIndex = 11081;
// No entry is longer than this many bytes; every text field is sized from it.
inline constexpr std::size_t LongestEntry = 169;
// EntryBytes holds this many zero bytes after the last entry's terminator, so a search may read
// a whole vector past the end of any entry.
inline constexpr std::size_t ReadPadding = 64;

// The library's own data, hidden in a shared object: there its code reaches it without the
// global offset table (which costs 32-bit ARM a load at each use). A Windows DLL exports only
// what it names; there mingw's GCC passes the pragma by, and clang (the CE DLL) reaches the data
// directly with it too.
#pragma GCC visibility push(hidden)
extern const char EntryBytes[];
extern const std::uint32_t EntryOffsets[EntryCount + 1];
// Bit g % 32 of word g / 32 is set where an entry of group g, entries 8g to 8g + 7, holds a byte
// of 0x80-0x9F: the only bytes whose characters in the code page are not their own values. Few
// entries hold one (138): the entries of the other groups are widened to UTF-16 without asking
// about them. (Groups rather than entries keep the row at 176 bytes.)
extern const std::uint32_t GroupsWithControls[(EntryCount + 255) / 256];
#pragma GCC visibility pop

// The stored text of entry i, for 0 <= i < EntryCount; callers check the index themselves.
inline std::string_view EntryText(int i) {
  return {EntryBytes + EntryOffsets[i], EntryOffsets[i + 1] - EntryOffsets[i] - 1};
}

// Whether entry i may hold a byte of 0x80-0x9F: false where it holds none, nor do the entries
// of its group.
inline bool MayHoldControls(int i) {
  const auto group = static_cast<unsigned>(i) / 8;
  return (GroupsWithControls[group / 32] >> group % 32 & 1) != 0;
}

// Where entry i starts in EntryBytes; EntryStart(EntryCount) is where the padding starts.
inline const char* EntryStart(int i) { return EntryBytes + EntryOffsets[i]; }

// The entry in [first, end) whose text holds the byte at `at`, a position in EntryBytes. It is
// mostly close to `first` (a search found it soon), so the steps from there double before the
// last stretch is halved.
inline int EntryAt(const char* at, int first, int end) {
  auto offset = static_cast<std::uint32_t>(at - EntryBytes);
  int low = first;  // EntryOffsets[low] <= offset
  int high = first + 1;
  for (int step = 1; high < end && EntryOffsets[high] <= offset; step *= 2) {
    low = high;
    high = std::min(end, low + step);
  }
  return static_cast<int>(std::upper_bound(EntryOffsets + low, EntryOffsets + high, offset) - EntryOffsets) - 1;
}

}  // namespace tuneledger

#endif
