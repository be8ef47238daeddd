// A filter first drops what can't change its answer: empty terms, repeated terms and, in a short
// filter, terms a longer term holds (a longer filter of up to 32 terms drops those before its
// walk). A filter of one term is then searched for as a text is.
// Otherwise each term gives the entry rows of its bytes, and each term that they don't answer alone
// gets its needle once. The candidates are the entries that hold every one of those bytes, 64
// entries a word of the rows. A caller paging through the hits finds the next one mostly a few
// entries on, so the candidates of the start's word are checked first. Then the index: a term
// longer than any entry, or with a byte, pair or triple that occurs nowhere in the table, passes no
// entry, and neither does a filter whose terms meet in no block. Then the walk, over the candidates
// in the blocks every term may be in, a stretch of a word at a time: each term in turn keeps the
// candidates that hold it (a kernel checks them all in one call), first the terms that held in
// the fewest candidates so far, and a term that rules out a whole stretch is searched for instead:
// its next hit is where the walk goes on, so a term rare where the others are moves the walk in
// long strides, and no stretch of the table is searched twice.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "data/chart_table.h"
#include "search/index/block_index.h"
#include "search/kernels/lowest_bit.h"
#include "search/matching.h"
#include "search/operations.h"
#include "search/paging.h"
#include "search/scan.h"

namespace tuneledger {
namespace {

// Every term takes at least a byte and its ';'.
constexpr std::size_t MostTerms = (LongestFilter + 1) / 2;

// FNV-1a: the terms only need to be told apart, and the field is short.
std::uint32_t HashOf(const char* text, std::size_t length) {
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619u;
  return hash;
}

// A term's slot among 2^`bits`: the high bits of its hash times a large odd constant. FNV-1a's
// low bits alone would heap terms that differ in a digit or two onto neighbouring slots.
std::size_t SlotOf(std::uint32_t hash, int bits) { return (hash * 0x9E3779B1u) >> (32 - bits); }

// Whether the `length` bytes at `a` and at `b` are the same. Terms are short: a loop here costs
// less than a call to the C library's memcmp.
bool SameBytes(const char* a, const char* b, std::size_t length) {
  std::size_t same = 0;
  while (same < length && a[same] == b[same]) ++same;
  return same == length;
}

// Where the repeats end of the term closed by the ';' at `end`, as in a filter that repeats one
// term many times: its bytes and a ';' again, each repeat `period` bytes. Returns the ';' that
// closes the last whole repeat (`end` itself when none follows). Each byte from `end + 1` on is
// compared with the byte a period before it (SameLength), so a long run costs a few instructions
// a repeat. (Called before the term is moved, while the bytes before `end` are still the filter's
// own.)
std::size_t EndOfRepeats(const char* filter, std::size_t length, std::size_t end, std::size_t period) {
  // Mostly the next term differs at once.
  if (end + 1 == length || filter[end + 1] != filter[end + 1 - period]) return end;
  const std::size_t at = end + 1 + SameLength(filter + end + 1, filter + end + 1 - period, length - (end + 1));
  // Every byte before `at` is the byte a period before it, so every ';' from `end` on closes a
  // whole repeat (the term holds none): the last whole repeat ends at the last ';' before `at`.
  std::size_t last = at - 1;
  while (filter[last] != ';') --last;
  return last;
}

// A filter this short has a few terms (at most 16), and each pair of them is compared once, which
// costs less than setting up a set of them: a term is dropped when it repeats one before it, and
// when a longer term holds it, since every entry that holds "|0|1" holds "0|" and "0|1".
// (Distinct terms of one length never hold each other, so of terms that do the longest stay.)
constexpr std::size_t ShortFilter = 32;

// Whether the `length` bytes at `term` stand in the `within` bytes at `text`.
bool StandsIn(const char* term, std::size_t length, const char* text, std::size_t within) {
  for (std::size_t at = 0; at + length <= within; ++at) {
    if (text[at] == term[0] && SameBytes(text + at + 1, term + 1, length - 1)) return true;
  }
  return false;
}

// KeepDistinctTerms for a filter of at most ShortFilter bytes, which also drops the terms a
// longer one holds.
std::size_t KeepNeededShortTerms(char* filter, std::size_t length) {
  constexpr std::size_t MostShortTerms = ShortFilter / 2;
  std::uint8_t starts[MostShortTerms], sizes[MostShortTerms];
  std::size_t count = 0;
  bool empty_terms = false;
  for (std::size_t i = 0, piece = 0; i < length; ++i) {
    if (filter[i] != ';') {
      ++piece;
    } else if (piece != 0) {
      starts[count] = static_cast<std::uint8_t>(i - piece);
      sizes[count++] = static_cast<std::uint8_t>(piece);
      piece = 0;
    } else {
      empty_terms = true;
    }
  }
  // Each pair once: of two equal terms the later goes, and of two that differ in length the
  // shorter, where the longer holds it; but not a byte the entry rows answer exactly, which costs
  // the walk nothing (and looking for it would cost the call).
  const auto held = [&](std::size_t shorter, std::size_t longer) {
    const char* term = filter + starts[shorter];
    if (sizes[shorter] == 1 && EntrySieve::Exact(term[0])) return false;
    return StandsIn(term, sizes[shorter], filter + starts[longer], sizes[longer]);
  };
  std::uint32_t dropped = 0;  // bit t: the term t goes
  for (std::size_t t = 1; t < count; ++t) {
    for (std::size_t o = 0; o < t; ++o) {
      if (sizes[o] == sizes[t]) {
        if (SameBytes(filter + starts[o], filter + starts[t], sizes[t])) dropped |= std::uint32_t{1} << t;
      } else if (sizes[o] > sizes[t]) {
        if (held(t, o)) dropped |= std::uint32_t{1} << t;
      } else if (held(o, t)) {
        dropped |= std::uint32_t{1} << o;
      }
    }
  }
  if (dropped == 0 && !empty_terms) return count == 0 ? 0 : starts[count - 1] + sizes[count - 1] + 1;
  // Otherwise the terms that stay move towards the start, in order: none moves before a term
  // is left out.
  std::size_t kept = 0;
  for (std::size_t t = 0; t < count; ++t) {
    if ((dropped >> t & 1) != 0) continue;
    // A loop rather than std::copy, whose call to memmove would cost every short filter's frame
    // (its registers saved) even where nothing moves.
    if (kept != starts[t]) {
      for (std::size_t i = 0; i <= sizes[t]; ++i) filter[kept + i] = filter[starts[t] + i];
    }
    kept += sizes[t] + 1;
  }
  return kept;
}

// How far past a term's start a long filter is folded at once.
constexpr std::size_t FoldAhead = 16;

// KeepDistinctTerms for a filter longer than ShortFilter bytes. Kept apart (and not inlined), so
// that its set of terms, 8 KiB, is on the stack only for a filter that needs it (on Windows CE a
// frame over a page is probed page by page on every call).
[[gnu::noinline]] std::size_t KeepDistinctLongTerms(char* filter, std::size_t length) {
  // A longer filter keeps its terms in a set, with at least twice as many slots as it can have
  // terms, and only those are cleared, once a second term comes: a filter of one term repeated,
  // however long, needs none. Only the terms looked up in the set are folded, each with the
  // bytes up to FoldAhead past its start (a call for every few terms, not one for each): the
  // bytes of a run of repeats, passed over, mostly never are. (A repeat that differs in case from
  // the term before it is no repeat of the run, but a term the set finds.)
  constexpr std::size_t MostSlots = 4096;  // a power of two, more than twice MostTerms
  static_assert(LongestFilter + 2 <= MostSlots);
  std::uint16_t kept_at[MostSlots];        // 1 + where a kept term starts; 0 for an empty slot
  std::size_t slots = 16;
  int slot_bits = 4;
  for (; slots < length + 2; ++slot_bits) slots *= 2;
  const std::size_t mask = slots - 1;
  bool set_made = false;
  std::size_t kept = 0, piece = 0;
  std::size_t folded = 0;  // the bytes before it are folded (but those of a run passed over)
  for (std::size_t i = 0; i < length; ++i) {
    if (filter[i] != ';') {
      ++piece;
      continue;
    }
    if (piece == 0) continue;
    char* term = filter + i - piece;
    const std::size_t repeats_end = EndOfRepeats(filter, length, i, piece + 1);
    if (i >= folded) {
      const std::size_t from = std::max(folded, i - piece);
      folded = std::min(length, std::max(i + 1, from + FoldAhead));
      FoldCase(filter + from, folded - from);
    }
    bool seen = false;
    std::size_t slot = 0;
    if (kept != 0) {
      if (!set_made) {
        std::fill(kept_at, kept_at + slots, std::uint16_t{0});
        kept_at[SlotOf(HashOf(filter, kept - 1), slot_bits)] = 1;  // the first term, at the start
        set_made = true;
      }
      for (slot = SlotOf(HashOf(term, piece), slot_bits); kept_at[slot] != 0 && !seen; slot = (slot + 1) & mask) {
        const char* other = filter + kept_at[slot] - 1;
        seen = other[piece] == ';' && SameBytes(other, term, piece);
      }
    }
    if (!seen) {
      // A term moves only once an earlier one was dropped; the bytes may overlap, and the copy
      // runs forwards, which is safe since the term moves towards the start.
      if (filter + kept != term) std::copy(term, term + piece + 1, filter + kept);
      if (set_made) kept_at[slot] = static_cast<std::uint16_t>(kept + 1);
      kept += piece + 1;
    }
    i = repeats_end;
    piece = 0;
  }
  return kept;
}

// Folds the filter and compacts it in place to its distinct non-empty terms, each still closed by
// ';' and in the order of their first appearance, and returns the length they take (a short filter
// also drops the terms a longer one holds). What follows the last ';' is no term. Kept apart (and
// not inlined) so that its set of terms and the walk's terms never share a stack frame.
[[gnu::noinline]] std::size_t KeepDistinctTerms(char* filter, std::size_t length) {
  if (length > ShortFilter) return KeepDistinctLongTerms(filter, length);
  FoldCase(filter, length);
  return KeepNeededShortTerms(filter, length);
}

// How many terms' needles a filter keeps made (the rest are made at each check), and the mark of
// a term without one.
constexpr std::size_t KeptNeedles = 16;
constexpr std::uint8_t NoKeptNeedle = 0x7F;

// A term the walk checks in its candidates: where it lies in the field and its needle's two rare
// bytes. Before the walk, `order` says where the term goes: the term likely to hold in fewest
// entries first.
struct Term {
  std::uint16_t offset;
  std::uint8_t length;
  std::uint8_t rare;
  std::uint8_t other;
  std::uint8_t needle;  // where its needle is kept in the filter, or NoKeptNeedle
  std::int16_t order;
};
static_assert(LastEntryIndex <= INT16_MAX && LongestEntry <= UINT8_MAX && LongestFilter <= UINT16_MAX);

// A filter as the walk takes it: the terms it checks in each candidate, and the entry rows of
// every term's bytes, which leave as candidates only the entries that hold all of those bytes.
// A term of one byte with a row (or that every entry holds) needs no check: the rows say
// exactly which entries hold it.
struct Filter {
  const char* text;  // the terms, each closed by ';'
  Term terms[MostTerms];
  std::size_t count;  // of terms to check
  // The needles of the first terms to check, made once: a term's needle serves many checks.
  Needle needles[KeptNeedles];
  EntrySieve sieve;
  FindFoldedFunction find;
  EntriesHoldingFunction holding;  // the same variant's
  // During the walk, for each term with a kept needle: how many candidates it was asked about,
  // and how many held it. (Each entry is asked about once a walk at most: the products that
  // compare them stay well within 32 bits.)
  struct Rate {
    std::uint32_t asked, held;
  } rates[KeptNeedles];
};

// A term asked about fewer candidates than this has no share known yet: it goes before those that
// have, and so is asked about more (a share taken from a stretch or two would mostly mislead).
constexpr std::uint32_t SureAsked = 32;

// Whether `a` goes before `b`: `a` has no share known yet and `b` has, or both have, and `a` held
// in a smaller share of the candidates it was asked about (one more held and two more asked).
bool HoldsInFewer(const Filter::Rate& a, const Filter::Rate& b) {
  const bool a_unsure = a.asked < SureAsked, b_unsure = b.asked < SureAsked;
  if (a_unsure || b_unsure) return a_unsure && !b_unsure;
  return (a.held + 1) * (b.asked + 2) < (b.held + 1) * (a.asked + 2);
}

// Whether a term that held in no candidate of a stretch is worth searching for past it: one
// without a kept needle (its share unknown), or one that held in a quarter of its candidates or
// fewer. The next hit of one that holds in many mostly lies in the next stretch, which the walk
// takes anyway.
bool WorthSearchingPast(const Filter& filter, const Term& term) {
  if (term.needle == NoKeptNeedle) return true;
  const Filter::Rate& rate = filter.rates[term.needle];
  return rate.held * 4 <= rate.asked;
}

// The length of the term at `text`, which is closed by ';'. Terms are short: a loop here costs
// less than a call to the C library's memchr.
std::size_t TermLength(const char* text) {
  std::size_t length = 0;
  while (text[length] != ';') ++length;
  return length;
}

// The needle of a term without a kept one, made in `made` (out of line: it is rare, and each
// caller would otherwise build the needle's fields for ForKernel).
[[gnu::noinline]] void MakeNeedleOf(const Filter& filter, const Term& term, Needle& made) {
  made = ForKernelInLine({filter.text + term.offset, term.length, term.rare, term.other, term.rare, {}});
}

// The needle of `term`: the one the filter keeps, or one made in `made`.
const Needle& NeedleOf(const Filter& filter, const Term& term, Needle& made) {
  if (term.needle != NoKeptNeedle) return filter.needles[term.needle];
  MakeNeedleOf(filter, term, made);
  return made;
}

// Reads the terms of `terms_text` (distinct non-empty folded terms, each closed by ';', in
// `length` bytes, at least one) into `filter`: the rows of their bytes, and each term that needs
// checking with its needle's rare bytes. Returns false when a term is longer than any entry.
bool ReadTerms(const char* terms_text, std::size_t length, Filter& filter) {
  filter.text = terms_text;
  filter.count = 0;
  for (std::size_t at = 0; at < length;) {
    const char* text = terms_text + at;
    const std::size_t size = TermLength(text);
    if (size > LongestEntry) return false;
    for (std::size_t i = 0; i < size; ++i) filter.sieve.Hold(text[i]);
    if (size > 1 || !EntrySieve::Exact(text[0])) {
      // Only a kept needle is made whole here: a filter may stop before any check.
      const Needle needle = NeedleWithRareBytes(text, size);
      std::uint8_t kept = NoKeptNeedle;
      if (filter.count < KeptNeedles) {
        kept = static_cast<std::uint8_t>(filter.count);
        filter.needles[kept] = ForKernelInLine(needle);
      }
      filter.terms[filter.count++] = {static_cast<std::uint16_t>(at), static_cast<std::uint8_t>(size),
                                      static_cast<std::uint8_t>(needle.rare), static_cast<std::uint8_t>(needle.other),
                                      kept, 0};
    }
    at += size + 1;
  }
  filter.sieve.Seal();
  return true;
}

// The first term `entry` does not hold, or filter.count when it holds them all.
std::size_t FirstFailing(const Filter& filter, int entry) {
  for (std::size_t i = 0; i < filter.count; ++i) {
    const Term& term = filter.terms[i];
    Needle made;
    if (!ContainsFolded(entry, NeedleOf(filter, term, made), filter.find)) return i;
  }
  return filter.count;
}

// A caller paging through the hits asks again from the entry after each, and the next mostly
// lies a few entries on: before the index is consulted, the candidates of `start`'s word of the
// entry rows are checked, the term that failed last first, until NearTries of them failed.
// Returns whether one holds every term, and sets `start` to it, or else to where the search
// goes on.
constexpr int NearTries = 3;
bool PassesNearStart(Filter& filter, int& start) {
  const int word = start / 64;
  int tries = 0;
  for (std::uint64_t bits = filter.sieve.Candidates(word, start); bits != 0; bits &= bits - 1) {
    const int entry = word * 64 + LowestBit(bits);
    const std::size_t failed = FirstFailing(filter, entry);
    if (failed == filter.count) {
      start = entry;
      return true;
    }
    std::swap(filter.terms[0], filter.terms[failed]);
    if (++tries == NearTries) {
      start = entry + 1;
      return false;
    }
  }
  start = (word + 1) * 64;
  return false;
}

// Sorts `terms` by `order`, ties by `offset`: Shell's sort with Ciura's gaps, some 300
// comparisons for a hundred terms. (std::sort costs the library a kilobyte of code.)
void SortTerms(Term* terms, std::size_t count) {
  const auto before = [](const Term& a, const Term& b) {
    return a.order != b.order ? a.order < b.order : a.offset < b.offset;
  };
  static constexpr std::uint16_t Gaps[] = {1, 4, 10, 23, 57, 132, 301, 701, 1577};
  static_assert(MostTerms < 1577 * 3);
  std::size_t g = 0;
  while (g + 1 < sizeof Gaps / sizeof Gaps[0] && Gaps[g + 1] < count) ++g;
  for (;; --g) {
    const std::size_t gap = Gaps[g];
    for (std::size_t i = gap; i < count; ++i) {
      const Term moving = terms[i];
      std::size_t j = i;
      for (; j >= gap && before(moving, terms[j - gap]); j -= gap) terms[j] = terms[j - gap];
      terms[j] = moving;
    }
    if (g == 0) break;
  }
}

// A filter of this many terms or fewer (left to check) drops, before its walk, the terms a longer
// one holds: a term asked in the walk that a longer one implies only costs its checks.
constexpr std::size_t MostTermsCompared = 32;

// Drops the terms that stand in a longer term ("0|" in "|0|1": every entry holding the longer
// holds them), keeping the order of the rest. Asked only before a walk, where the pairs cost
// little beside it (a short filter has dropped them already, KeepNeededShortTerms).
void DropHeldTerms(Filter& filter) {
  if (filter.count > MostTermsCompared) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < filter.count; ++i) {
    const Term term = filter.terms[i];
    bool held = false;
    for (std::size_t j = 0; j < filter.count && !held; ++j) {
      const Term& longer = filter.terms[j];
      held = longer.length > term.length &&
             StandsIn(filter.text + term.offset, term.length, filter.text + longer.offset, longer.length);
    }
    if (!held) filter.terms[kept++] = term;
  }
  filter.count = kept;
}

// For the terms to check, the blocks from `start` every term may be in, in `blocks`, and each
// term's place in the walk's order. Returns false when no entry from `start` on can hold them
// all: most filters that pass nothing stop here, early. Inlined into its one caller: for a
// filter that stops here, a call's cost is some 3 % of the whole.
[[gnu::always_inline]] inline bool PrepareTerms(Filter& filter, int start, BlockMask& blocks) {
  Term* terms = filter.terms;
  const std::size_t count = filter.count;
  const bool use_index = !FewBytesFrom(start);
  if (use_index) {
    for (std::size_t i = 0; i < count; ++i) {
      if (!blocks.KeepBlocksHolding(filter.text + terms[i].offset, terms[i].length)) return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const char* text = filter.text + terms[i].offset;
      if (WorthAskingWhichPiecesOccur(terms[i].length, blocks) && !EveryPieceOccurs(text, terms[i].length)) {
        return false;
      }
    }
  }
  // An order: the term likely to hold in fewest entries is checked first. Where many blocks are
  // left to walk, that is the term the fewest blocks from the start may hold; otherwise, cheaper
  // to tell, the longest.
  const bool count_blocks = use_index && count > 1 && blocks.MoreThan(8);
  for (std::size_t i = 0; i < count; ++i) {
    Term& term = terms[i];
    if (count_blocks) {
      BlockMask holding(start);
      const bool any = holding.KeepBlocksHolding(filter.text + term.offset, term.length);
      term.order = static_cast<std::int16_t>(any ? holding.Count() : 0);
    } else {
      term.order = static_cast<std::int16_t>(-term.length);
    }
  }
  // Ties go by place in the filter, so that the order (and the work) is the same on every
  // platform: no two terms are equal in both.
  SortTerms(terms, count);
  return true;
}

// The candidates of one word of the entry rows (64 entries) in the blocks left: the walk mostly
// takes its next candidate from the word it is in, and the rows are read once a word.
struct HeldWord {
  int word = -1;
  std::uint64_t bits = 0;
};

// The first candidate from `from` on (as EntrySieve::First), from the word `held` while `from`
// lies in it; a word found anew is held.
int NextCandidate(const EntrySieve& sieve, const BlockMask& blocks, int from, HeldWord& held) {
  if (from / 64 == held.word) {
    if (const std::uint64_t bits = held.bits & ~std::uint64_t{0} << (from % 64)) return held.word * 64 + LowestBit(bits);
    from = (held.word + 1) * 64;
  }
  const int next = sieve.First(from, blocks);
  if (next != NoEntry) {
    held.word = next / 64;
    held.bits = blocks.EntriesLeft(held.word) & sieve.Candidates(held.word, held.word * 64);
  }
  return next;
}

// How many entries from the first candidate a walk for the first hit takes at once, at first:
// the hit mostly lies near. The stretch doubles at each step, up to a word.
constexpr int FirstStretch = 16;

// The first entry from `start` on, among the candidates the entry rows and `blocks` leave, that
// holds every term, ordered by PrepareTerms; or NoEntry. With `list`, every hit goes into it, and
// the walk goes on until the list wants no more (the hit it stopped at is returned) or no entry
// is left (NoEntry).
//
// The walk takes the candidates a stretch of a word at a time, and keeps of them those that hold
// each term in turn, first those that held in the fewest candidates so far (a term asked about
// fewer than SureAsked goes first, so that every share is learned). A term that holds in none of
// a stretch, and in few candidates so far, is searched for past it, and the walk goes on from its
// next hit: so a term rare where the candidates are moves the walk in long strides.
// (One copy, out of line, for both its callers.)
[[gnu::noinline]] int Walk(Filter& filter, const BlockMask& blocks, int start, HitList* list) {
  Term* terms = filter.terms;
  for (auto& rate : filter.rates) rate = {0, 0};
  // (A term without a kept needle counts as holding in half, known.)
  const auto rate_of = [&filter](const Term& term) {
    return term.needle == NoKeptNeedle ? Filter::Rate{SureAsked, SureAsked / 2} : filter.rates[term.needle];
  };
  HeldWord held;
  bool exploring = true;  // some term with a kept needle may not have been asked yet
  int stretch = list == nullptr ? FirstStretch : 64;
  for (int candidate = start;;) {
    candidate = NextCandidate(filter.sieve, blocks, candidate, held);
    if (candidate == NoEntry) return NoEntry;
    const int base = held.word * 64;
    const int from = candidate - base;
    const int past = std::min(64, from + stretch);  // the stretch ends before base + past
    std::uint64_t left = held.bits & ~std::uint64_t{0} << from;
    if (past < 64) left &= ~(~std::uint64_t{0} << past);
    std::size_t failed = 0;
    auto asked = static_cast<std::uint32_t>(OnesInWord(left));
    for (; failed < filter.count; ++failed) {
      const Term& term = terms[failed];
      Needle made;
      left = filter.holding(NeedleOf(filter, term, made), base, left);
      const auto held_here = static_cast<std::uint32_t>(OnesInWord(left));
      if (term.needle != NoKeptNeedle) {
        filter.rates[term.needle].asked += asked;
        filter.rates[term.needle].held += held_here;
      }
      asked = held_here;
      if (left == 0) break;
    }
    int next = base + past;  // where the walk goes on
    // A term that held in no candidate of the stretch, and in few so far, is searched for: the
    // walk goes on from its next hit.
    if (left == 0 && WorthSearchingPast(filter, terms[failed])) {
      if (next > LastEntryIndex) return NoEntry;
      Needle made;
      next = FirstEntryHolding(NeedleOf(filter, terms[failed], made), blocks, next, filter.find);
      if (next == NoEntry) return NoEntry;
    }
    // The terms asked go in the order of how few candidates they held in so far: the next
    // stretch asks first those that rule out most.
    for (std::size_t i = 1; i <= failed && i < filter.count; ++i) {
      const Term moving = terms[i];
      std::size_t j = i;
      for (; j > 0 && HoldsInFewer(rate_of(moving), rate_of(terms[j - 1])); --j) terms[j] = terms[j - 1];
      terms[j] = moving;
    }
    // A term not asked enough goes first in the next stretch: else a term behind one that rules
    // out the stretches would never be asked, nor its share learned.
    for (std::size_t i = failed + 1; exploring && i <= filter.count; ++i) {
      if (i == filter.count) {
        exploring = false;
      } else if (terms[i].needle != NoKeptNeedle && filter.rates[terms[i].needle].asked < SureAsked) {
        const Term unasked = terms[i];
        for (std::size_t j = i; j > 0; --j) terms[j] = terms[j - 1];
        terms[0] = unasked;
        break;
      }
    }
    stretch = std::min(64, stretch * 2);
    for (; left != 0; left &= left - 1) {
      const int hit = base + LowestBit(left);
      if (list == nullptr || !list->Add(hit)) return hit;
    }
    candidate = next;
  }
}

// FirstEntryPassing for two terms or more; with `list`, every hit goes into it, and the hit it
// wanted no more after is returned, or NoEntry when none is left. Kept apart (and not inlined),
// so that a filter of one term, a text search, has no Filter on its stack (some 13 KiB, probed
// page by page on every call on Windows CE).
[[gnu::noinline]] int FirstEntryPassingAll(const char* terms_text, std::size_t length, int start, HitList* list) {
  Filter filter;
  if (!ReadTerms(terms_text, length, filter)) return NoEntry;
  static_assert(NoEntry == -1);
  if (filter.count == 0) {  // the rows tell it all
    if (list == nullptr) return filter.sieve.First(start);
    return list->KeepEach(start, [&](int from) { return filter.sieve.First(from); });
  }
  filter.find = ActiveFindFolded();
  filter.holding = EntriesHoldingFor(filter.find);
  if (list == nullptr && PassesNearStart(filter, start)) return start;
  if (start > LastEntryIndex) return NoEntry;
  DropHeldTerms(filter);
  BlockMask blocks(start);
  if (!PrepareTerms(filter, start, blocks)) return NoEntry;
  return Walk(filter, blocks, start, list);
}

// The first entry from `start` on that holds every term of `terms_text` (distinct non-empty
// folded terms, each closed by ';', in `length` bytes), or NoEntry.
int FirstEntryPassing(const char* terms_text, std::size_t length, int start) {
  if (start > LastEntryIndex) return NoEntry;
  if (length == 0) return start;  // no terms: every entry passes
  const std::size_t first_length = TermLength(terms_text);
  if (first_length + 1 == length) return FirstEntryContaining(terms_text, first_length, start);  // one term
  return FirstEntryPassingAll(terms_text, length, start, nullptr);
}

// Puts the hits from `start` on of the terms of `terms_text` (as FirstEntryPassing takes them)
// into `list`, as KeepHitsFrom (paging.h) asks. Two terms or more are walked once, and one term is
// searched as a text; without terms each entry passes.
int KeepEntriesPassing(const char* terms_text, std::size_t length, int start, HitList& list) {
  if (length != 0 && start <= LastEntryIndex) {
    const std::size_t first_length = TermLength(terms_text);
    if (first_length + 1 < length) return FirstEntryPassingAll(terms_text, length, start, &list);
    if (first_length <= LongestEntry) return KeepEntriesContaining(terms_text, first_length, start, list);
  }
  return list.KeepEach(start, [&](int from) { return FirstEntryPassing(terms_text, length, from); });
}

// The first hit of the filter in `filter` from `from` on, which it folds and compacts.
int FirstHit(char* filter, std::size_t length, int from) {
  return FirstEntryPassing(filter, KeepDistinctTerms(filter, length), from);
}

// The hits of the filter in `filter` from `start` on into `list`, folding and compacting it.
int KeepHits(char* filter, std::size_t length, int start, HitList& list) {
  return KeepEntriesPassing(filter, KeepDistinctTerms(filter, length), start, list);
}

}  // namespace

int TermFilter(char* filter, std::size_t length, std::int32_t start, FilterPaging* paging) {
  if (length > LongestFilter) return NoEntry;
  // (A filter without terms, which every entry passes, is not kept.)
  return PagedSearch(length == 0 ? nullptr : paging, filter, length, FirstSearched(start), FirstHit, KeepHits);
}

int KeptFilter(std::int32_t start, FilterPaging& paging) {
  return PagedHit(paging, FirstSearched(start), FirstHit, KeepHits);
}

}  // namespace tuneledger
