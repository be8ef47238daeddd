// The NEON variant of FindFolded: 32 bytes a step, in two vectors. 32-bit ARM assumes no NEON, so this file
// alone is compiled with it (-mfpu=neon) and runs only after choice.cpp has seen the processor
// report it.
#include <arm_neon.h>

#include <cstdint>

#include "search/kernels/any_lane.h"
#include "search/kernels/scan_loop.h"

namespace tuneledger {
namespace {

// `RareFolds`: whether the bytes the scan loop passes first to AnyMatch and Matches (the rarest,
// and the third) may be letters. Where neither is, their comparisons need no case bit, one
// instruction less a vector in the step every place pays.
template <bool RareFolds>
struct NeonLanes {
  static constexpr std::size_t Width = 32;

  static constexpr bool Exact = true;
  static constexpr bool CheapMatches = false;  // Matches gathers a mask: much more than AnyMatch

  struct Pattern {
    uint8x16_t bytes, case_bit;
  };
  static Pattern Broadcast(char byte) {
    return {vdupq_n_u8(static_cast<std::uint8_t>(byte)), vdupq_n_u8(static_cast<std::uint8_t>(CaseBit(byte)))};
  }

  // A step's 32 bytes in one load, taken apart: the bytes at even places in `val[0]`, those at odd
  // places in `val[1]`.
  static uint8x16x2_t Load(const char* at) { return vld2q_u8(reinterpret_cast<const std::uint8_t*>(at)); }

  static uint8x16_t Equal(uint8x16_t text, const Pattern& pattern) {
    return vceqq_u8(vorrq_u8(text, pattern.case_bit), pattern.bytes);
  }

  static uint8x16_t EqualRare(uint8x16_t text, const Pattern& pattern) {
    if constexpr (RareFolds) return Equal(text, pattern);
    return vceqq_u8(text, pattern.bytes);
  }

  // NEON has no byte mask: each lane keeps its own bit of a byte, its place's (the lanes of the
  // even places 1, 4, 16, 64 across each four, those of the odd ones 2, 8, 32, 128), and two
  // pairwise additions gather the 32 places' bits in one 32-bit word. Moving a mask to a core
  // register costs about as much as finding the matches, so a step takes 32 places, where the
  // other kernels of 16 bytes take 16, and the mask is made only for a step where AnyMatch finds
  // the rarest byte.
  static std::uint32_t Matches(const char* at_rare, const Pattern& rare, const char* at_other, const Pattern& other) {
    const uint8x16x2_t rare_text = Load(at_rare), other_text = Load(at_other);
    return Gathered(vandq_u8(EqualRare(rare_text.val[0], rare), Equal(other_text.val[0], other)),
                    vandq_u8(EqualRare(rare_text.val[1], rare), Equal(other_text.val[1], other)));
  }

  // Matches of one byte, the third, compared once: it folds only where the rarest does (RareFolds
  // tells of both).
  static std::uint32_t MatchesOne(const char* at, const Pattern& pattern) {
    const uint8x16x2_t text = Load(at);
    return Gathered(EqualRare(text.val[0], pattern), EqualRare(text.val[1], pattern));
  }

  // The places of `even` and `odd` (a step's even and odd places, 0xFF where they match) as the
  // bits of a word: the odd places' bits, and the even places' shifted onto theirs (one pattern
  // in a register).
  static std::uint32_t Gathered(uint8x16_t even, uint8x16_t odd) {
    const uint8x16_t place_bits = vreinterpretq_u8_u32(vdupq_n_u32(0x80200802u));
    const uint8x16_t bits = vsraq_n_u8(vandq_u8(odd, place_bits), vandq_u8(even, place_bits), 1);
    const uint8x8_t pairs = vpadd_u8(vget_low_u8(bits), vget_high_u8(bits));
    return vget_lane_u32(vreinterpret_u32_u8(vpadd_u8(pairs, pairs)), 0);
  }

  // Whether the rarest byte stands at any place of a step, for fewer instructions than Matches:
  // mostly no, since the needle's rare byte is the rarest of its bytes in the table. Matches,
  // asked after it, shares its load and comparisons.
  static bool AnyMatch(const char* at_rare, const Pattern& rare, const char*, const Pattern&) {
    const uint8x16x2_t text = Load(at_rare);
    return AnyLaneSet(vorrq_u8(EqualRare(text.val[0], rare), EqualRare(text.val[1], rare)));
  }

  static std::size_t FirstLane(std::uint32_t matches) { return static_cast<std::size_t>(__builtin_ctz(matches)); }
};

}  // namespace

const char* FindFoldedNeon(const char* begin, const char* end, const Needle& needle) {
  if (RareBytesFold(needle)) return FindByRareBytes<NeonLanes<true>>(begin, end, needle);
  return FindByRareBytes<NeonLanes<false>>(begin, end, needle);
}

std::uint64_t EntriesHoldingNeon(const Needle& needle, int base, std::uint64_t entries) {
  if (RareBytesFold(needle)) return MarkByRareBytes<NeonLanes<true>>(needle, base, entries);
  return MarkByRareBytes<NeonLanes<false>>(needle, base, entries);
}

}  // namespace tuneledger
