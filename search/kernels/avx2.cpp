// The AVX2 variant of FindFolded: 32 bytes a step. This file alone is compiled with AVX2
// enabled; it runs only after choice.cpp has seen that the processor has AVX2.
#include <immintrin.h>

#include "search/kernels/scan_loop.h"

namespace tuneledger {
namespace {

struct Avx2Lanes {
  static constexpr std::size_t Width = 32;

  static constexpr bool Exact = true;
  static constexpr bool CheapMatches = true;  // Matches costs little more than AnyMatch

  struct Pattern {
    __m256i bytes, case_bit;
  };
  static Pattern Broadcast(char byte) { return {_mm256_set1_epi8(byte), _mm256_set1_epi8(CaseBit(byte))}; }

  static __m256i Load(const char* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }

  static __m256i Equal(const char* at, const Pattern& pattern) {
    return _mm256_cmpeq_epi8(_mm256_or_si256(Load(at), pattern.case_bit), pattern.bytes);
  }

  static unsigned Matches(const char* at_rare, const Pattern& rare, const char* at_other, const Pattern& other) {
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(Equal(at_rare, rare), Equal(at_other, other))));
  }

  // Whether the rarest byte stands at any place of a step: mostly no, since the needle's rare
  // byte is the rarest of its bytes in the table. Matches, asked after it, shares its load.
  static bool AnyMatch(const char* at_rare, const Pattern& rare, const char*, const Pattern&) {
    const __m256i kept = Equal(at_rare, rare);
    return _mm256_testz_si256(kept, kept) == 0;
  }

  static std::size_t FirstLane(unsigned matches) { return static_cast<std::size_t>(__builtin_ctz(matches)); }
};

}  // namespace

const char* FindFoldedAvx2(const char* begin, const char* end, const Needle& needle) {
  return FindByRareBytes<Avx2Lanes>(begin, end, needle);
}

std::uint64_t EntriesHoldingAvx2(const Needle& needle, int base, std::uint64_t entries) {
  return MarkByRareBytes<Avx2Lanes>(needle, base, entries);
}

}  // namespace tuneledger
