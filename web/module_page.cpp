// What the WebAssembly module adds for a JavaScript caller paging through every hit: a run of
// hits per call. Through the exported calls each hit costs a call from JavaScript, its answer
// composed as UTF-16 and read back as a string, and its index parsed out of that string; here one
// call finds up to a page of hits, by the same searches the exported calls make (with their kept
// hits, search/paging.h), and leaves only their indexes, which JavaScript reads from memory.
// JavaScript reads an entry's text from the table itself (TuneLedgerEntryBytes), once per entry.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "data/chart_table.h"
#include "interface/capacities.h"
#include "interface/code_page.h"
#include "search/operations.h"

namespace {

constexpr int PageHits = 1024;
std::int32_t Page[PageHits];

// The page's own kept text and filter, apart from the exported calls', so that paging here leaves
// their answers and their kept hits as they were.
tuneledger::TextPaging TextPaging;
tuneledger::FilterPaging FilterPaging;

// Up to `most` hits from `start` on of the NUL-terminated UTF-16 `text` into Page, their count
// returned: the exported call's search from `start` (`search`, or `kept` where `paging` keeps the
// text already), then the search from the entry after each hit, which mostly finds it kept.
template <std::size_t Capacity, typename Paging, typename Search, typename Kept>
int FillPage(const char16_t* text, std::int32_t start, int most, Paging& paging, Search search, Kept kept) {
  char field[Capacity];
  const tuneledger::FieldText narrow = tuneledger::ToNarrow(text, field, Capacity);
  // A text longer than its field is in no entry; a filter longer than its field passes none.
  if (!narrow.fits) return 0;
  // The searches keep every text but the empty one, which they answer at once.
  const bool keep = narrow.length != 0;
  const bool known = keep && paging.length == narrow.length && std::memcmp(paging.text, narrow.bytes, narrow.length) == 0;
  int hit = known ? kept(start, paging) : search(narrow.bytes, narrow.length, start, &paging);
  int count = 0;
  while (hit != tuneledger::NoEntry) {
    Page[count++] = hit;
    if (count == most || hit == tuneledger::LastEntryIndex) break;
    hit = keep ? kept(hit + 1, paging) : search(narrow.bytes, 0, hit + 1, nullptr);
  }
  return count;
}

}  // namespace

extern "C" {

// Where TuneLedgerPage leaves the indexes of its hits, and how many it may leave at most.
__attribute__((export_name("TuneLedgerPageHits"))) std::int32_t* TuneLedgerPageHits() { return Page; }
__attribute__((export_name("TuneLedgerPageCapacity"))) int TuneLedgerPageCapacity() { return PageHits; }

// The hits of `text` (of the filter `text`, when `filter` is not 0) from `start` on, up to `most`
// of them (at most TuneLedgerPageCapacity()), in order: their count, their indexes in
// TuneLedgerPageHits(). A count below `most` means there are no more. The hits are those of the
// exported call made from `start`, then from the entry after each hit. A null text is the empty
// text, as there.
__attribute__((export_name("TuneLedgerPage"))) int TuneLedgerPage(const char16_t* text, int filter, std::int32_t start,
                                                                  int most) {
  if (most > PageHits) most = PageHits;
  if (most <= 0) return 0;
  if (filter != 0) {
    return FillPage<tuneledger::FilterCapacity>(text, start, most, FilterPaging, tuneledger::TermFilter,
                                                tuneledger::KeptFilter);
  }
  return FillPage<tuneledger::SearchCapacity>(text, start, most, TextPaging, tuneledger::TextSearch,
                                              tuneledger::KeptText);
}

// The table's stored bytes, each entry NUL-terminated, and where each entry starts in them
// (entry i is bytes EntryOffsets[i] to EntryOffsets[i + 1] - 1, its terminator excluded).
__attribute__((export_name("TuneLedgerEntryBytes"))) const char* TuneLedgerEntryBytes() { return tuneledger::EntryBytes; }
__attribute__((export_name("TuneLedgerEntryOffsets"))) const std::uint32_t* TuneLedgerEntryOffsets() {
  return tuneledger::EntryOffsets;
}

}  // extern "C"
