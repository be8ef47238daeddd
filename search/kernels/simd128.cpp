// The WebAssembly SIMD variant of FindFolded: 16 bytes a step. This file alone is compiled with
// SIMD enabled (-msimd128), into the module the loader gives engines that validate it.
#include <wasm_simd128.h>

#include "search/kernels/scan_loop.h"

namespace tuneledger {
namespace {

struct Simd128Lanes {
  static constexpr std::size_t Width = 16;

  static constexpr bool Exact = true;
  static constexpr bool CheapMatches = true;  // Matches costs little more than AnyMatch

  struct Pattern {
    v128_t bytes, case_bit;
  };
  static Pattern Broadcast(char byte) { return {wasm_i8x16_splat(byte), wasm_i8x16_splat(CaseBit(byte))}; }

  static v128_t Equal(const char* at, const Pattern& pattern) {
    return wasm_i8x16_eq(wasm_v128_or(wasm_v128_load(at), pattern.case_bit), pattern.bytes);
  }

  static unsigned Matches(const char* at_rare, const Pattern& rare, const char* at_other, const Pattern& other) {
    return static_cast<unsigned>(wasm_i8x16_bitmask(wasm_v128_and(Equal(at_rare, rare), Equal(at_other, other))));
  }

  // Whether the rarest byte stands at any place of a step: mostly no, since the needle's rare
  // byte is the rarest of its bytes in the table. Matches, asked after it, shares its load.
  static bool AnyMatch(const char* at_rare, const Pattern& rare, const char*, const Pattern&) {
    return wasm_v128_any_true(Equal(at_rare, rare));
  }

  static std::size_t FirstLane(unsigned matches) { return static_cast<std::size_t>(__builtin_ctz(matches)); }
};

}  // namespace

const char* FindFoldedSimd128(const char* begin, const char* end, const Needle& needle) {
  return FindByRareBytes<Simd128Lanes>(begin, end, needle);
}

std::uint64_t EntriesHoldingSimd128(const Needle& needle, int base, std::uint64_t entries) {
  return MarkByRareBytes<Simd128Lanes>(needle, base, entries);
}

}  // namespace tuneledger
