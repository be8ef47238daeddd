// The 32-bit word variant of FindFolded, for 32-bit ARM, where the portable kernel's 64-bit word
// takes two registers and twice the instructions: eight bytes a step, in two 32-bit words that
// share the loop's test and step. The kernel of ARM processors without NEON, and of the Windows
// CE DLL.
#include <cstdint>
#include <cstring>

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

  // The lanes where `word`, four bytes of the text, differs from the rarest byte (as Half::Differ).
  static std::uint32_t DifferRareWord(std::uint32_t word, std::uint32_t rare) {
    if constexpr (RareFolds) return (word | Half::Ones * 0x20) ^ rare;
    return word ^ rare;
  }
  static std::uint32_t DifferRare(const char* at, std::uint32_t rare) { return DifferRareWord(Half::Load(at), rare); }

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

  // The first step after the one at `at` (the rarest byte's place in a step that doesn't hold it)
  // where the rarest byte stands, or one past `last`: out of line, with the few registers its
  // loop needs (the scan loop's HoldsRare). The steps lie on whole words, so that one
  // instruction loads a step and moves on (ARM's LDRD); the first may so overlap the step at `at`
  // by up to three places, which hold no rarest byte.
  [[gnu::noinline]] static const char* RareStepAfter(const char* at, const char* last, std::uint32_t rare) {
    const auto ahead = reinterpret_cast<std::uintptr_t>(at) + Width;
    const char* step = at + Width - ahead % 4;
    if (step > last) return step;
#if defined(__ARM_FEATURE_SIMD32)
    // Compilers spend two or three instructions more a step on this loop than it needs: here, each
    // step loads its two words and moves on in one instruction, marks their bytes as Matches does,
    // and goes on while none is marked and the next step is one to take.
    std::uint64_t words;
    if constexpr (RareFolds) {
      asm("1:\n\t"
          "ldrd %Q[words], %R[words], [%[step]], #8\n\t"
          "orr %Q[words], %Q[words], %[case_bits]\n\t"
          "orr %R[words], %R[words], %[case_bits]\n\t"
          "eor %Q[words], %Q[words], %[rare]\n\t"
          "eor %R[words], %R[words], %[rare]\n\t"
          "uqsub8 %Q[words], %[ones], %Q[words]\n\t"
          "uqsub8 %R[words], %[ones], %R[words]\n\t"
          "orrs %Q[words], %Q[words], %R[words]\n\t"
          "bne 2f\n\t"
          "cmp %[step], %[last]\n\t"
          "bls 1b\n"
          "2:"
          : [step] "+r"(step), [words] "=&r"(words)
          : [last] "r"(last), [rare] "r"(rare), [ones] "r"(Half::Ones), [case_bits] "r"(Half::Ones * 0x20)
          : "cc", "memory");
    } else {
      asm("1:\n\t"
          "ldrd %Q[words], %R[words], [%[step]], #8\n\t"
          "eor %Q[words], %Q[words], %[rare]\n\t"
          "eor %R[words], %R[words], %[rare]\n\t"
          "uqsub8 %Q[words], %[ones], %Q[words]\n\t"
          "uqsub8 %R[words], %[ones], %R[words]\n\t"
          "orrs %Q[words], %Q[words], %R[words]\n\t"
          "bne 2f\n\t"
          "cmp %[step], %[last]\n\t"
          "bls 1b\n"
          "2:"
          : [step] "+r"(step), [words] "=&r"(words)
          : [last] "r"(last), [rare] "r"(rare), [ones] "r"(Half::Ones)
          : "cc", "memory");
    }
    // The low word holds the step's marks (none when the loop ran past `last`).
    return static_cast<std::uint32_t>(words) != 0 ? step - Width : step;
#else
    for (;;) {
      std::uint32_t words[2];
      std::memcpy(words, __builtin_assume_aligned(step, 4), sizeof words);
      step += Width;
      if ((ZeroBytes(DifferRareWord(words[0], rare)) | ZeroBytes(DifferRareWord(words[1], rare))) != 0) break;
      if (step > last) return step;
    }
    return step - Width;
#endif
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
