// Where each thread keeps its result texts, one per operation, and its last text and filter (for
// a caller paging through their hits): taken on the thread's first call and given back when the
// thread ends or the library is unloaded.
//
// Two homes, one per kind of build: a thread_local object (thread_texts.cpp) everywhere but in
// the Windows DLL, which keeps them itself with its DllMain (dll_main.cpp).
#ifndef TUNELEDGER_INTERFACE_THREAD_TEXTS_H
#define TUNELEDGER_INTERFACE_THREAD_TEXTS_H

#include <cstddef>

#include "interface/capacities.h"
#include "interface/result_text.h"
#include "search/operations.h"

namespace tuneledger {

// A caller's text as it passed it, terminator included, to be known again without converting
// it: the thread's last text or filter (its Paging keeps it converted). Plain data: all zero keeps
// nothing.
template <std::size_t Capacity>
struct KeptUnits {
  std::size_t count;  // with the terminator; 0 when none is kept
  char16_t units[Capacity];
};

// What a thread keeps of its last text and its last filter, for a caller paging through the
// hits: each converted, with its hits, and as the caller passed it.
struct ThreadPaging {
  TextPaging text;
  KeptUnits<SearchCapacity> text_units;
  FilterPaging filter;
  KeptUnits<FilterCapacity> filter_units;
};

#ifdef TUNELEDGER_GUARD_RESULTS

// AddressSanitizer puts no guard zones around thread_local arrays, so a test build puts its own
// on both sides of every result text (see result_text.cpp).
inline constexpr std::size_t GuardUnits = 8;

struct GuardedText {
  char16_t before[GuardUnits];
  char16_t text[ResultCapacity];
  char16_t after[GuardUnits];
};

struct ThreadTexts {
  GuardedText results[OperationCount];
  bool guards_set;
  ThreadPaging paging;
};

#else

// Plain arrays: nothing to construct or destroy, all zero when first taken.
struct ThreadTexts {
  char16_t results[OperationCount][ResultCapacity];
  ThreadPaging paging;
};

#endif

// The calling thread's texts. Null only if the thread's first call could not get the memory for
// them (the Windows DLL takes it from the process heap).
ThreadTexts* CallingThreadTexts();

}  // namespace tuneledger

#endif
