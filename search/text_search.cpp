// A search walks only the blocks the index lets through, and in each looks for the text in the
// table's bytes directly. Entries lie one after the other, each closed by a NUL that no text
// holds, so an occurrence never spans two entries and the first occurrence belongs to the first
// entry that holds the text. Near the end of the table it reads what is left without the index.
// A text with a triple few entries hold is looked for in those entries alone, and a one-byte
// text with an entry row is answered by the row. A caller paging through the hits mostly finds
// the next one kept from the call before (paging.h).
#include "data/chart_table.h"
#include "search/index/block_index.h"
#include "search/matching.h"
#include "search/operations.h"
#include "search/paging.h"
#include "search/scan.h"

namespace tuneledger {

int FirstEntryContaining(const char* folded, std::size_t length, int start) {
  if (start > LastEntryIndex) return NoEntry;
  if (length == 0) return start;
  if (length > LongestEntry) return NoEntry;
  static_assert(NoEntry == -1);
  if (length == 1 && EntrySieve::Exact(folded[0])) return FirstEntryHoldingByte(folded[0], start);
  // The needle's rare bytes tell the way; the rest of it is made once, when a kernel is to read.
  Needle needle = NeedleWithRareBytes(folded, length);
  bool needle_made = false;
  auto made = [&]() -> const Needle& {
    if (!needle_made) needle = ForKernel(needle);
    needle_made = true;
    return needle;
  };
  FindFoldedFunction find = ActiveFindFolded();
  if (FewBytesFrom(start)) {
    const char* at = find(EntryStart(start), EntryStart(LastEntryIndex + 1), made());
    return at == nullptr ? NoEntry : EntryAt(at, start, LastEntryIndex + 1);
  }
  bool pieces_asked = false;
  const std::uint16_t* listed = nullptr;  // the entries a rare triple of the text is in
  if (StandsInMostEntries(needle)) {
    // Mostly found within a few entries (a caller paging through its hits asks again from the
    // entry after each): the rest of the start's block is read before the index is consulted.
    // A short text is asked about its pieces first, since that costs little (but after the start
    // entry itself is read, where a text this common mostly stands); a longer one only once the
    // block is read, below, as any text is.
    if (length <= ShortText) {
      if (find(EntryStart(start), EntryStart(start + 1), made()) != nullptr) return start;
      if (!EveryPieceOccurs(folded, length, &listed)) return NoEntry;
      pieces_asked = true;
      ++start;
    }
    // From the end of the table on, the index below leaves nothing to read.
    int end = EndEntryOfBlock(start / BlockSize);
    if (const char* at = find(EntryStart(start), EntryStart(end), made())) return EntryAt(at, start, end);
    start = end;
  } else if (length <= ListedText) {
    if (!EveryPieceOccurs(folded, length, &listed)) return NoEntry;
    pieces_asked = true;
  }
  if (listed != nullptr) return FirstListedEntryHolding(made(), listed, start, find);
  BlockMask blocks(start);
  if (!blocks.KeepBlocksHolding(folded, length)) return NoEntry;
  if (!pieces_asked && WorthAskingWhichPiecesOccur(length, blocks) && !EveryPieceOccurs(folded, length)) return NoEntry;
  return FirstEntryHolding(made(), blocks, start, find);
}

int KeepEntriesContaining(const char* folded, std::size_t length, int start, HitList& list) {
  if (length == 1 && EntrySieve::Exact(folded[0])) {
    return list.KeepEach(start, [&](int from) {
      return from > LastEntryIndex ? NoEntry : FirstEntryHoldingByte(folded[0], from);
    });
  }
  // (The blocks of a rare triple's list of entries are all the index leaves.)
  if (!EveryPieceOccurs(folded, length)) return NoEntry;
  const Needle needle = MakeNeedle(folded, length);
  FindFoldedFunction find = ActiveFindFolded();
  BlockMask blocks(start);
  if (!blocks.KeepBlocksHolding(folded, length)) return NoEntry;
  return KeepEntriesHolding(needle, blocks, start, list, find);
}

namespace {

// The first hit of the text in `text` from `from` on, which it folds.
int FirstHit(char* text, std::size_t length, int from) {
  FoldCase(text, length);
  return FirstEntryContaining(text, length, from);
}

// The hits of the text in `text` from `start` on into `list`, folding it.
int KeepHits(char* text, std::size_t length, int start, HitList& list) {
  FoldCase(text, length);
  return KeepEntriesContaining(text, length, start, list);
}

}  // namespace

int TextSearch(char* text, std::size_t length, std::int32_t start, TextPaging* paging) {
  // (An empty text, which every entry holds, and one longer than any entry are not kept.)
  const bool keep = length != 0 && length <= LongestEntry;
  return PagedSearch(keep ? paging : nullptr, text, length, FirstSearched(start), FirstHit, KeepHits);
}

int KeptText(std::int32_t start, TextPaging& paging) {
  return PagedHit(paging, FirstSearched(start), FirstHit, KeepHits);
}

}  // namespace tuneledger
