// The NEON variant of FindFolded: 32 bytes a step, in two vectors. 32-bit ARM assumes no NEON, so this file
// alone is compiled with it (-mfpu=neon) and runs only after choice.cpp has seen the processor
// report it.
#include <arm_neon.h>

#include <cstdint>

#include "search/kernels/scan_loop.h"

namespace tuneledger {
namespace {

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

  static uint8x16_t Equal(const char* at, const Pattern& pattern) {
    uint8x16_t text = vld1q_u8(reinterpret_cast<const std::uint8_t*>(at));
    return vceqq_u8(vorrq_u8(text, pattern.case_bit), pattern.bytes);
  }

  // NEON has no byte mask: each lane keeps its own bit of a byte (1, 2, 4 ... 128 across each
  // eight lanes), and three pairwise additions gather the 32 lanes' bits in one 32-bit word.
  // Moving a mask to a core register costs about as much as finding the matches, so a step
  // takes 32 places, two vectors, where the other kernels of 16 bytes take one, and the mask is
  // made only for a step where AnyMatch finds the rarest byte.
  static std::uint32_t Matches(const char* at_rare, const Pattern& rare, const char* at_other, const Pattern& other) {
    const uint8x16_t bits = vreinterpretq_u8_u64(vdupq_n_u64(0x8040201008040201u));
    const uint8x16_t low = vandq_u8(vandq_u8(Equal(at_rare, rare), Equal(at_other, other)), bits);
    const uint8x16_t high = vandq_u8(vandq_u8(Equal(at_rare + 16, rare), Equal(at_other + 16, other)), bits);
    const uint8x8_t sums = vpadd_u8(vpadd_u8(vget_low_u8(low), vget_high_u8(low)),
                                    vpadd_u8(vget_low_u8(high), vget_high_u8(high)));
    return vget_lane_u32(vreinterpret_u32_u8(vpadd_u8(sums, sums)), 0);
  }

  // Whether the rarest byte stands at any place of a step, for fewer instructions than Matches:
  // mostly no, since the needle's rare byte is the rarest of its bytes in the table. Matches,
  // asked after it, shares its loads and comparisons.
  static bool AnyMatch(const char* at_rare, const Pattern& rare, const char*, const Pattern&) {
    const uint8x16_t kept = vorrq_u8(Equal(at_rare, rare), Equal(at_rare + 16, rare));
    return vget_lane_u64(vreinterpret_u64_u8(vorr_u8(vget_low_u8(kept), vget_high_u8(kept))), 0) != 0;
  }

  static std::size_t FirstLane(std::uint32_t matches) { return static_cast<std::size_t>(__builtin_ctz(matches)); }
};

}  // namespace

const char* FindFoldedNeon(const char* begin, const char* end, const Needle& needle) {
  return FindByRareBytes<NeonLanes>(begin, end, needle);
}

std::uint64_t EntriesHoldingNeon(const Needle& needle, int base, std::uint64_t entries) {
  return MarkByRareBytes<NeonLanes>(needle, base, entries);
}

}  // namespace tuneledger
