// The 32-bit word variant of FindFolded, for 32-bit ARM, where the portable kernel's 64-bit word
// takes two registers and twice the instructions: eight bytes a step, in two 32-bit words that
// share the loop's test and step. The kernel of ARM processors without NEON, and of the Windows
// CE DLL.
#include <cstdint>

#if defined(__ARM_FEATURE_SIMD32)
#include <arm_acle.h>
#endif

#include "search/kernels/lowest_bit.h"
#include "search/kernels/scan_loop.h"
#include "search/kernels/word_lanes.h"

namespace tuneledger {
namespace {

// `RareFolds`: whether the rarest byte's test sets bit 0x20 in the text, as the words' test does
// for every byte (WordLanes). A rarest byte that is no letter and has that bit already (a digit,
// '|', '(', a space, most bytes above 0x9F) stands in the text only as itself: its test needs no
// bit set, one instruction less a word in the step every place pays.
template <bool RareFolds>
struct WordPairLanes {
  using Half = WordLanes<std::uint32_t>;
  static constexpr std::size_t Width = 2 * Half::Width;

  static constexpr bool Exact = false;
  static constexpr bool CheapMatches = false;  // as WordLanes

  static std::uint32_t Broadcast(char byte) { return Half::Broadcast(byte); }

  // A mark in each byte of `word` that is zero: with ARM's byte arithmetic 1 exactly there (a
  // saturating 1 less each byte, UQSUB8), in two instructions fewer than the words' three-step
  // test (Half::ZeroBytes), which it falls back on elsewhere.
  static std::uint32_t ZeroBytes(std::uint32_t word) {
#if defined(__ARM_FEATURE_SIMD32)
    return static_cast<std::uint32_t>(__uqsub8(0x01010101u, word));
#else
    return Half::ZeroBytes(word);
#endif
  }

  // The lanes where the text at `at` differs from the rarest byte (as Half::Differ).
  static std::uint32_t DifferRare(const char* at, std::uint32_t rare) {
    if constexpr (RareFolds) return Half::Differ(at, rare);
    return Half::Load(at) ^ rare;
  }

  // Bytes 0-3 in the low half, 4-7 in the high one, each marked as ZeroBytes marks it.
  static std::uint64_t Matches(const char* at_rare, std::uint32_t rare, const char* at_other, std::uint32_t other) {
    const std::uint32_t low = ZeroBytes(DifferRare(at_rare, rare) | Half::Differ(at_other, other));
    const std::uint32_t high =
        ZeroBytes(DifferRare(at_rare + Half::Width, rare) | Half::Differ(at_other + Half::Width, other));
    return std::uint64_t{high} << 32 | low;
  }

  // Whether the rarest byte stands at any place of a step (as Half::AnyMatch).
  static bool AnyMatch(const char* at_rare, std::uint32_t rare, const char*, std::uint32_t) {
    return (ZeroBytes(DifferRare(at_rare, rare)) | ZeroBytes(DifferRare(at_rare + Half::Width, rare))) != 0;
  }

  static std::size_t FirstLane(std::uint64_t matches) { return static_cast<std::size_t>(LowestBit(matches)) / 8; }
};

// Whether the rarest byte's test must set bit 0x20 in the text (WordPairLanes).
bool RareByteFolds(const Needle& needle) {
  const char rare = needle.bytes[needle.rare];
  return CaseBit(rare) != 0 || (rare | 0x20) != rare;
}

}  // namespace

const char* FindFoldedWords32(const char* begin, const char* end, const Needle& needle) {
  if (RareByteFolds(needle)) return FindByRareBytes<WordPairLanes<true>>(begin, end, needle);
  return FindByRareBytes<WordPairLanes<false>>(begin, end, needle);
}

std::uint64_t EntriesHoldingWords32(const Needle& needle, int base, std::uint64_t entries) {
  if (RareByteFolds(needle)) return MarkByRareBytes<WordPairLanes<true>>(needle, base, entries);
  return MarkByRareBytes<WordPairLanes<false>>(needle, base, entries);
}

}  // namespace tuneledger
