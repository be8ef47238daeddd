// The search loop every variant of FindFolded shares, written once over a "lanes" type that says
// how many bytes one step compares and how.
//
// Each variant's source file includes this header and compiles the loop for its own instruction
// set, so nothing here may be shared between files: every function is static, and each file's
// lane types live in its own unnamed namespace. Otherwise the linker could keep one file's AVX2
// copy of an inline function for every caller, and a processor without AVX2 would trap.
#ifndef TUNELEDGER_SEARCH_KERNELS_SCAN_LOOP_H
#define TUNELEDGER_SEARCH_KERNELS_SCAN_LOOP_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "data/chart_table.h"
#include "search/kernels/find_folded.h"
#include "search/kernels/lowest_bit.h"
#include "search/matching.h"

namespace tuneledger {

// The needle's bytes past its first word, at `at`: out of line, since a needle that long is
// rare, and the loop keeps fewer registers without them.
[[gnu::noinline]] static bool EqualsFoldedPastFirstWord(const char* at, const Needle& needle) {
  constexpr std::size_t n = NeedleWordBytes;
  return EqualsFolded(at + n, needle.bytes + n, needle.length - n);
}

// Whether the needle stands at `at`, folded. Reads a whole word at `at` whatever the needle's
// length: a place the loop compares lies at most a needle's length before `end`, and the text
// may be read up to ReadPadding bytes past it.
static inline bool EqualsAt(const char* at, const Needle& needle) {
  const NeedleWord text = WordAt(at);
  if ((((text | needle.first.letters) ^ needle.first.bytes) & needle.first.kept) != 0) return false;
  return needle.length <= NeedleWordBytes || EqualsFoldedPastFirstWord(at, needle);
}

// EqualsAt out of line: a word kernel's loop needs every register a 32-bit processor has, and one
// that also held the needle's first word would keep its own values on the stack.
[[gnu::noinline]] static inline bool EqualsAtOutOfLine(const char* at, const Needle& needle) { return EqualsAt(at, needle); }

// The bit a vector kernel sets in the text before comparing it with the needle's (folded) `byte`:
// 0x20 where the byte is a letter, which then stands in either case, and none for any other
// byte, which stands only as itself. So each byte's test is exact.
static inline char CaseBit(char byte) { return byte >= 'a' && byte <= 'z' ? 0x20 : 0; }

// Whether the bytes a vector kernel asks about first, the rarest and the third, include a letter,
// which a comparison must find in either case (CaseBit).
static inline bool RareBytesFold(const Needle& needle) {
  return CaseBit(needle.bytes[needle.rare]) != 0 || CaseBit(needle.bytes[needle.third]) != 0;
}

// Whether `Lanes` finds the steps that hold the rarest byte itself: a word kernel, whose loop of
// words on whole words, out of line, takes fewer instructions a step than a loop that keeps the
// scan's values beside it (RareStepAfter).
template <typename Lanes, typename = void>
struct StepsToRareItself : std::false_type {};
template <typename Lanes>
struct StepsToRareItself<Lanes, std::void_t<decltype(&Lanes::RareStepAfter)>> : std::true_type {};

// Whether the step at `p` holds the rarest byte; if not, where the loop goes on: for most lanes
// the next step (`p` stays), for those that find the steps themselves the first that holds it
// (`p` moves there, possibly past `last_start`: the loop's test then ends it).
template <typename Lanes, typename Pattern>
[[gnu::always_inline]] inline static bool HoldsRare(const char*& p, const char* last_start, const Needle& needle,
                                                    const Pattern& rare) {
  if (Lanes::AnyMatch(p + needle.rare, rare, p + needle.rare, rare)) return true;
  if constexpr (StepsToRareItself<Lanes>::value) {
    p = Lanes::RareStepAfter(p + needle.rare, last_start + needle.rare, rare) - needle.rare;
    return p <= last_start;
  }
  return false;
}

// The places of a step where one byte of the needle stands, by `pattern` at `at`: the lanes'
// Matches asked of it twice, or once where they can (MatchesOne).
template <typename Lanes, typename = void>
struct MatchesOneByte : std::false_type {};
template <typename Lanes>
struct MatchesOneByte<Lanes, std::void_t<decltype(&Lanes::MatchesOne)>> : std::true_type {};
template <typename Lanes, typename Pattern>
[[gnu::always_inline]] inline static auto MatchesOf(const char* at, const Pattern& pattern) {
  if constexpr (MatchesOneByte<Lanes>::value) {
    return Lanes::MatchesOne(at, pattern);
  } else {
    return Lanes::Matches(at, pattern, at, pattern);
  }
}

// Each step looks at Lanes::Width start positions at once. A quick test keeps the positions
// where the needle's two rarest bytes stand (the vector kernels: and a third), and each position
// it keeps is compared whole, its first bytes in one word; a needle of three bytes or fewer needs
// no more than the vector kernels' exact test (Lanes::Exact). Most steps hold not even the rarest
// byte, which Lanes::AnyMatch tells for about half the work of the test (its loads and
// comparisons shared with it): only a step where it stands takes the test.
template <typename Lanes>
static const char* FindByRareBytes(const char* begin, const char* end, const Needle& needle) {
  if (static_cast<std::size_t>(end - begin) < needle.length) return nullptr;
  const char* last_start = end - needle.length;
  const auto rare = Lanes::Broadcast(needle.bytes[needle.rare]);
  const auto other = Lanes::Broadcast(needle.bytes[needle.other]);
  const auto third = Lanes::Broadcast(needle.bytes[needle.third]);
  const bool tested_whole = Lanes::Exact && needle.length <= 3;
  for (const char* p = begin; p <= last_start; p += Lanes::Width) {
    if (!HoldsRare<Lanes>(p, last_start, needle, rare)) continue;
    auto matches = Lanes::Matches(p + needle.rare, rare, p + needle.other, other);
    // The vector kernels ask a third byte too, where the first two stand: a place the test keeps
    // costs more than asking. (The word kernels keep their registers for the loop.)
    if (Lanes::Width > 8 && matches != 0) matches &= MatchesOf<Lanes>(p + needle.third, third);
    while (matches != 0) {
      const char* candidate = p + Lanes::FirstLane(matches);
      if (candidate > last_start) return nullptr;
      if (tested_whole || (Lanes::Width > 8 ? EqualsAt(candidate, needle) : EqualsAtOutOfLine(candidate, needle))) {
        return candidate;
      }
      matches &= matches - 1;
    }
  }
  return nullptr;
}

// The entries of `entries` (bit i: entry `base` + i) that hold the needle, by the same test as
// FindByRareBytes. Each run of entries side by side is read in one stretch; once the needle stands
// in an entry, the stretch goes on at the next entry's start, so a common needle costs a step or
// two an entry, and a rare one one pass over the run's bytes. (A needle holds no NUL, so it never
// stands across an entry's terminator.) Reads the table only, never the arrays' inline helpers,
// which the linker could keep in this file's instruction set for every caller.
template <typename Lanes>
static std::uint64_t MarkByRareBytes(const Needle& needle, int base, std::uint64_t entries) {
  const auto rare = Lanes::Broadcast(needle.bytes[needle.rare]);
  const auto other = Lanes::Broadcast(needle.bytes[needle.other]);
  const auto third = Lanes::Broadcast(needle.bytes[needle.third]);
  // A needle of one or two bytes has no third byte to ask (`third` is `rare`).
  const bool ask_third = Lanes::Width > 8 && needle.length > 2;
  const bool tested_whole = Lanes::Exact && needle.length <= 3;
  std::uint64_t held = 0;
  while (entries != 0) {
    const int first = LowestBit(entries);
    const std::uint64_t past_run = ~entries >> first;  // its lowest set bit: the run's end
    const int end = first + (past_run == 0 ? 64 - first : LowestBit(past_run));
    const char* last_start = EntryBytes + EntryOffsets[base + end] - needle.length;
    int entry = base + first;
    for (const char* p = EntryBytes + EntryOffsets[entry]; p <= last_start;) {
      // Each candidate entry holds the needle's bytes (the entry rows chose it), so a step mostly
      // holds the rarest: where the test costs little more than asking, it is not asked first.
      if (!Lanes::CheapMatches && !HoldsRare<Lanes>(p, last_start, needle, rare)) {
        if (!StepsToRareItself<Lanes>::value) p += Lanes::Width;
        continue;
      }
      auto matches = Lanes::Matches(p + needle.rare, rare, p + needle.other, other);
      const char* next = p + Lanes::Width;
      if (matches == 0) {
        p = next;
        continue;
      }
      if (ask_third) matches &= MatchesOf<Lanes>(p + needle.third, third);
      for (; matches != 0; matches &= matches - 1) {
        const char* candidate = p + Lanes::FirstLane(matches);
        if (candidate > last_start) break;
        if (tested_whole || (Lanes::Width > 8 ? EqualsAt(candidate, needle) : EqualsAtOutOfLine(candidate, needle))) {
          const auto offset = static_cast<std::uint32_t>(candidate - EntryBytes);
          while (EntryOffsets[entry + 1] <= offset) ++entry;
          held |= std::uint64_t{1} << (entry - base);
          next = EntryBytes + EntryOffsets[++entry];
          break;
        }
      }
      p = next;
    }
    entries = end == 64 ? 0 : entries & ~std::uint64_t{0} << end;
  }
  return held;
}

// MarkByRareBytes for a variant that serves as a fallback, in little code: `find` asked about
// each run of entries side by side, from the entry after each hit. One copy, in choice.cpp,
// compiled for the baseline instruction set.
std::uint64_t MarkByFinding(FindFoldedFunction find, const Needle& needle, int base, std::uint64_t entries);

// Each variant, defined in its own file; choice.cpp lists those this build has.
const char* FindFoldedWords(const char* begin, const char* end, const Needle& needle);
const char* FindFoldedWords32(const char* begin, const char* end, const Needle& needle);
const char* FindFoldedNeon(const char* begin, const char* end, const Needle& needle);
const char* FindFoldedSse2(const char* begin, const char* end, const Needle& needle);
const char* FindFoldedAvx2(const char* begin, const char* end, const Needle& needle);
const char* FindFoldedSimd128(const char* begin, const char* end, const Needle& needle);
std::uint64_t EntriesHoldingWords(const Needle& needle, int base, std::uint64_t entries);
std::uint64_t EntriesHoldingWords32(const Needle& needle, int base, std::uint64_t entries);
std::uint64_t EntriesHoldingNeon(const Needle& needle, int base, std::uint64_t entries);
std::uint64_t EntriesHoldingSse2(const Needle& needle, int base, std::uint64_t entries);
std::uint64_t EntriesHoldingAvx2(const Needle& needle, int base, std::uint64_t entries);
std::uint64_t EntriesHoldingSimd128(const Needle& needle, int base, std::uint64_t entries);

}  // namespace tuneledger

#endif
