// Whether any lane of a NEON comparison is set: asked by every file that has NEON code, the scan
// kernel's (compiled for NEON) and those that hold NEON code beside the baseline's. Always in line,
// so that no copy of its own is left for the linker to share between files of different
// instruction sets.
#ifndef TUNELEDGER_SEARCH_KERNELS_ANY_LANE_H
#define TUNELEDGER_SEARCH_KERNELS_ANY_LANE_H

#include <arm_neon.h>

#include <cstdint>

// NEON code in a file that assumes none (GCC only) is marked so; a file compiled for NEON needs
// nothing, and clang would take the mark for a feature its own -mfpu=neon does not name.
#if defined(__ARM_NEON)
#define TUNELEDGER_ANY_LANE_FUNCTION [[gnu::always_inline]]
#else
#define TUNELEDGER_ANY_LANE_FUNCTION [[gnu::target("fpu=neon"), gnu::always_inline]]
#endif

namespace tuneledger {

// Whether any lane of `lanes` is set: its two halves moved to core registers in one instruction,
// where GCC takes one for each (and would move one 64-bit lane through memory).
TUNELEDGER_ANY_LANE_FUNCTION inline bool AnyLaneSet(uint8x8_t lanes) {
  std::uint32_t low, high;
  asm("vmov %0, %1, %P2" : "=r"(low), "=r"(high) : "w"(lanes));
  return (low | high) != 0;
}

// The same of a whole register: its halves joined first.
TUNELEDGER_ANY_LANE_FUNCTION inline bool AnyLaneSet(uint8x16_t lanes) {
  return AnyLaneSet(vorr_u8(vget_low_u8(lanes), vget_high_u8(lanes)));
}

}  // namespace tuneledger

#undef TUNELEDGER_ANY_LANE_FUNCTION

#endif
