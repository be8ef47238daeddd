// A caller paging through the hits of a text or a filter asks again from the entry after each.
// The thread keeps its last text or filter (Paging, operations.h); once a call asks from the entry
// after the last answer, the search goes on past its hit and keeps the hits of the next stretch,
// and the calls after it only look them up. Both searches answer through PagedSearch, with their
// own ways of finding the first hit and of keeping the hits from an entry on.
#ifndef TUNELEDGER_SEARCH_PAGING_H
#define TUNELEDGER_SEARCH_PAGING_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "data/chart_table.h"
#include "search/operations.h"

namespace tuneledger {

// The hits a search keeps: from the first on, up to KeptHits::MostHits of them, and none past the
// first one at or beyond WindowEntries entries from the first's word.
class HitList {
 public:
  explicit HitList(KeptHits& kept) : kept_(kept) {}

  // Keeps `hit` (each past the one before) and says whether to look for more.
  bool Add(int hit) {
    if (kept_.count == 0) limit_ = hit / 64 * 64 + KeptHits::WindowEntries;
    kept_.hits[kept_.count++] = static_cast<std::int16_t>(hit);
    return kept_.count < KeptHits::MostHits && hit < limit_;
  }

  // Keeps each hit from `start` on, as `first_from` finds them, and returns the hit after which
  // it wanted no more, or NoEntry: none is left.
  template <typename FirstFrom>
  int KeepEach(int start, FirstFrom first_from) {
    for (int hit = first_from(start); hit != NoEntry; hit = first_from(hit + 1)) {
      if (!Add(hit)) return hit;
    }
    return NoEntry;
  }

 private:
  KeptHits& kept_;
  int limit_ = 0;
};

// The first kept hit from `start` (from kept.from to kept.upto, excluded) on, or NoEntry. A
// caller paging asks from the entry after the last answer, and finds its hit at `next`.
inline int KeptHitFrom(KeptHits& kept, int start) {
  int i = kept.next;
  if (start != kept.last + 1 || i > kept.count) {
    for (i = 0; i < kept.count && kept.hits[i] < start;) ++i;
  }
  kept.next = i + 1;
  return i == kept.count ? NoEntry : kept.hits[i];
}

// Fills `kept` with the hits from `start` on, as `keep(start, list)` puts them into a HitList
// (returning the hit it stopped after, or NoEntry when none is left), and returns the first, or
// NoEntry.
template <typename Keep>
int KeepHitsFrom(KeptHits& kept, int start, Keep keep) {
  kept.from = start;
  kept.count = 0;
  kept.next = 1;
  HitList list(kept);
  const int stopped = keep(start, list);
  kept.upto = stopped == NoEntry ? LastEntryIndex + 1 : stopped + 1;
  return kept.count == 0 ? NoEntry : kept.hits[0];
}

// PagedHit where the kept hits don't tell the answer, the kept text's bytes in `field`, which
// the search may change: the search goes on from `from`, keeping the hits from there on, where
// `going_on` (the kept hits end before it) or a caller asks from the entry after the last answer;
// otherwise the first hit is searched for.
template <std::size_t Longest, typename First, typename Keep>
int SearchPaged(Paging<Longest>& paging, int from, bool going_on, char* field, First first, Keep keep) {
  KeptHits& kept = paging.kept;
  const std::size_t length = paging.length;
  int hit;
  if (going_on || (kept.last != NoEntry && from == kept.last + 1 && from <= LastEntryIndex)) {
    hit = KeepHitsFrom(kept, from, [&](int at, HitList& list) { return keep(field, length, at, list); });
  } else {
    kept.from = kept.upto = 0;
    hit = first(field, length, from);
  }
  kept.last = hit;
  return hit;
}

// SearchPaged with the kept text's bytes copied into a field of its own. Out of line: a caller
// paging mostly finds its hit kept, and the call that does needs none of this, nor the field.
template <std::size_t Longest, typename First, typename Keep>
[[gnu::noinline]] int SearchKeptText(Paging<Longest>& paging, int from, bool going_on, First first, Keep keep) {
  char field[Longest + 1];
  std::memcpy(field, paging.text, paging.length);
  return SearchPaged(paging, from, going_on, field, first, keep);
}

// The answer for the text `paging` keeps, from `from` on: from the kept hits where they tell it,
// else searched for (SearchKeptText). A call from the entry after the last answer keeps the hits
// from there on. `first(text, length, from)` finds the first hit; `keep(text, length, from,
// list)` keeps the hits from `from` on, as KeepHitsFrom's `keep`; both may change the text.
// (In line: a caller paging calls through it once a hit, and mostly finds its hit kept.)
template <std::size_t Longest, typename First, typename Keep>
[[gnu::always_inline]] inline int PagedHit(Paging<Longest>& paging, int from, First first, Keep keep) {
  KeptHits& kept = paging.kept;
  if (from >= kept.from && from < kept.upto) {
    const int hit = KeptHitFrom(kept, from);
    // None kept: none lies before `upto`, and the search goes on from there.
    if (hit == NoEntry && kept.upto <= LastEntryIndex) return SearchKeptText(paging, kept.upto, true, first, keep);
    kept.last = hit;
    return hit;
  }
  return SearchKeptText(paging, from, false, first, keep);
}

// The search of `text` (`length` bytes, 1 to Longest, in a field of its own) from `from` on, with
// the thread's `paging` where it has one, as PagedHit takes `first` and `keep`: `text` is another
// than the kept one (the caller has compared them, KeptText and KeptFilter take the kept one), and
// is kept from now on, with no hits yet.
template <std::size_t Longest, typename First, typename Keep>
int PagedSearch(Paging<Longest>* paging, char* text, std::size_t length, int from, First first, Keep keep) {
  if (paging == nullptr) return first(text, length, from);
  std::memcpy(paging->text, text, length);
  paging->length = length;
  paging->kept.from = paging->kept.upto = 0;
  paging->kept.last = NoEntry;
  return SearchPaged(*paging, from, false, text, first, keep);
}

}  // namespace tuneledger

#endif
