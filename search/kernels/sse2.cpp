// The SSE2 variant of FindFolded: 16 bytes a step. SSE2 is part of every x86-64 processor; a
// 32-bit x86 build compiles this file alone with SSE2 enabled, and runs it only after
// choice.cpp has seen that the processor has SSE2.
#include <emmintrin.h>

#include "search/kernels/scan_loop.h"

namespace tuneledger {
namespace {

struct Sse2Lanes {
  static constexpr std::size_t Width = 16;

  static constexpr bool Exact = true;
  static constexpr bool CheapMatches = true;  // Matches costs little more than AnyMatch

  struct Pattern {
    __m128i bytes, case_bit;
  };
  static Pattern Broadcast(char byte) { return {_mm_set1_epi8(byte), _mm_set1_epi8(CaseBit(byte))}; }

  static __m128i Equal(const char* at, const Pattern& pattern) {
    __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return _mm_cmpeq_epi8(_mm_or_si128(text, pattern.case_bit), pattern.bytes);
  }

  static unsigned Matches(const char* at_rare, const Pattern& rare, const char* at_other, const Pattern& other) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(Equal(at_rare, rare), Equal(at_other, other))));
  }

  // Whether the rarest byte stands at any place of a step: mostly no, since the needle's rare
  // byte is the rarest of its bytes in the table. Matches, asked after it, shares its load.
  static bool AnyMatch(const char* at_rare, const Pattern& rare, const char*, const Pattern&) {
    return _mm_movemask_epi8(Equal(at_rare, rare)) != 0;
  }

  static std::size_t FirstLane(unsigned matches) { return static_cast<std::size_t>(__builtin_ctz(matches)); }
};

}  // namespace

[[gnu::noinline]] const char* FindFoldedSse2(const char* begin, const char* end, const Needle& needle) {
  return FindByRareBytes<Sse2Lanes>(begin, end, needle);
}

std::uint64_t EntriesHoldingSse2(const Needle& needle, int base, std::uint64_t entries) {
  // On x86-64 AVX2 mostly runs instead, and a processor without it is old: little code here.
  return MarkByFinding(FindFoldedSse2, needle, base, entries);
}

}  // namespace tuneledger
