// The exported frame: convert the caller's text into the operation's field, let the operation
// find its entry, and compose the caller's answer from it.
#include "tuneledger.h"

#include <cstring>

#include "interface/capacities.h"
#include "interface/code_page.h"
#include "interface/stack_alignment.h"
#include "interface/result_text.h"
#include "interface/thread_texts.h"
#include "search/operations.h"

namespace {

using tuneledger::ComposeAnswer;
using tuneledger::NoEntry;
using tuneledger::Operation;

static_assert(sizeof(tuneledger_char) == sizeof(char16_t),
              "callers pass UTF-16 code units, whatever the platform calls them");

tuneledger::FieldText Narrow(const tuneledger_char* text, char* field, std::size_t capacity) {
  return tuneledger::ToNarrow(reinterpret_cast<const char16_t*>(text), field, capacity);
}

// PagedCall for a text other than the kept one: converted into a field of its own (kept out of
// line, so that a call for the kept text has no field on its stack), searched, and kept.
template <std::size_t Capacity, typename Paging, typename Search>
[[gnu::noinline]] int NewSearch(const tuneledger_char* text, int32_t start, Paging& paging,
                                tuneledger::KeptUnits<Capacity>& kept, Search search) {
  char field[Capacity];
  const auto* units = reinterpret_cast<const char16_t*>(text);
  tuneledger::FieldText narrow = Narrow(text, field, Capacity);
  if (!narrow.fits) return NoEntry;
  const int hit = search(narrow.bytes, narrow.length, start, &paging);
  // The text kept now (none when it is empty), as the caller passed it, if it fits.
  kept.count = 0;
  if (narrow.length != 0 && narrow.units < Capacity) {
    std::memcpy(kept.units, units, (narrow.units + 1) * sizeof(char16_t));
    kept.count = narrow.units + 1;
  }
  return hit;
}

// A search's call, with the thread's last text or filter kept twice: as the caller passed it, so
// that a caller paging through the hits has it known again without converting it, and converted,
// with its hits (`paging`), where the next hit is mostly found. (Where no thread's texts could be
// had, there is no answer to give either.) `search` converts; `kept_search` takes the kept text.
template <std::size_t Capacity, typename Paging, typename Search, typename KeptSearch>
[[gnu::always_inline]] inline int PagedCall(const tuneledger_char* text, int32_t start, Paging& paging,
                                            tuneledger::KeptUnits<Capacity>& kept, Search search,
                                            KeptSearch kept_search) {
  const auto* units = reinterpret_cast<const char16_t*>(text);
  if (units != nullptr && kept.count != 0 && tuneledger::SameUnits(units, kept.units, kept.count)) {
    return kept_search(start, paging);
  }
  return NewSearch(text, start, paging, kept, search);
}

const tuneledger_char* ToCaller(const char16_t* answer) { return reinterpret_cast<const tuneledger_char*>(answer); }

}  // namespace

// Windows names the exports in the module-definition file, which GCC's link-time optimization
// doesn't read: each is marked as seen from outside, or the optimizer would fold it into its
// callers and leave the export table pointing nowhere. (Clang, which builds the CE DLL without
// it, has no such attribute.)
#if defined(_WIN32) && !defined(__clang__)
#define TUNELEDGER_SEEN_OUTSIDE __attribute__((externally_visible))
#else
#define TUNELEDGER_SEEN_OUTSIDE
#endif

// Each call realigns the stack on entry (interface/stack_alignment.h).
#define TUNELEDGER_EXPORTED TUNELEDGER_SEEN_OUTSIDE TUNELEDGER_REALIGNS_STACK

extern "C" {

TUNELEDGER_EXPORTED const tuneledger_char* TUNELEDGER_CALL FoodPicker(int32_t index) {
  int entry = tuneledger::Lookup(index);
  return ToCaller(ComposeAnswer(Operation::Lookup, entry));
}

// A text that does not fit its field is longer than any entry, so it occurs in none.
TUNELEDGER_EXPORTED const tuneledger_char* TUNELEDGER_CALL FoodPickerText(const tuneledger_char* text, int32_t start) {
  tuneledger::ThreadTexts* texts = tuneledger::CallingThreadTexts();
  int hit = NoEntry;
  if (texts != nullptr) {
    tuneledger::ThreadPaging& paging = texts->paging;
    hit = PagedCall(text, start, paging.text, paging.text_units, tuneledger::TextSearch, tuneledger::KeptText);
  }
  return ToCaller(ComposeAnswer(texts, Operation::TextSearch, hit));
}

// A filter that does not fit its field finds nothing.
TUNELEDGER_EXPORTED const tuneledger_char* TUNELEDGER_CALL FoodPickerFilter(const tuneledger_char* filter, int32_t start) {
  tuneledger::ThreadTexts* texts = tuneledger::CallingThreadTexts();
  int hit = NoEntry;
  if (texts != nullptr) {
    tuneledger::ThreadPaging& paging = texts->paging;
    hit = PagedCall(filter, start, paging.filter, paging.filter_units, tuneledger::TermFilter, tuneledger::KeptFilter);
  }
  return ToCaller(ComposeAnswer(texts, Operation::TermFilter, hit));
}

}  // extern "C"
