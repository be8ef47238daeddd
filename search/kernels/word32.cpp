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
  // instruction loads two steps and moves on (ARM's LDM); the first may so overlap the step at
  // `at` by up to three places, which hold no rarest byte.
  [[gnu::noinline]] static const char* RareStepAfter(const char* at, const char* last, std::uint32_t rare) {
    const auto ahead = reinterpret_cast<std::uintptr_t>(at) + Width;
    const char* step = at + Width - ahead % 4;
    if (step > last) return step;
#if defined(__ARM_FEATURE_SIMD32)
    // Compilers spend a few instructions more a step on this loop than it needs: here, each turn
    // loads two steps' four words and moves on in one instruction, marks their bytes as Matches
    // does, and goes on while none is marked and the next turn's first step is one to take: 15
    // instructions a turn (19 where the rarest byte folds), where a step at a time took 9 (11).
    // (A turn's second step may lie past `last`, which the scan loop may read; a mark there ends
    // its search.) Registers chosen here, since LDM loads a list of them in the order of their
    // numbers; r7, r9 and r11 are left alone, as an ABI may keep one of them for itself. `first`:
    // the marks of the turn's first step; `any`: of both.
    std::uint32_t first, any;
#define TUNELEDGER_RARE_TURN(fold, bits)                                                  \
  asm("1:\n\t"                                                                            \
      "ldm %[step]!, {r4, r5, r6, r8}\n\t" fold                                           \
      "eor r4, r4, %[rare]\n\t"                                                           \
      "eor r5, r5, %[rare]\n\t"                                                           \
      "eor r6, r6, %[rare]\n\t"                                                           \
      "eor r8, r8, %[rare]\n\t"                                                           \
      "uqsub8 r4, %[ones], r4\n\t"                                                        \
      "uqsub8 r5, %[ones], r5\n\t"                                                        \
      "uqsub8 r6, %[ones], r6\n\t"                                                        \
      "uqsub8 r8, %[ones], r8\n\t"                                                        \
      "orr %[first], r4, r5\n\t"                                                          \
      "orr r6, r6, r8\n\t"                                                                \
      "orrs %[any], r6, %[first]\n\t"                                                     \
      "bne 2f\n\t"                                                                        \
      "cmp %[step], %[last]\n\t"                                                          \
      "bls 1b\n"                                                                          \
      "2:"                                                                                \
      : [step] "+r"(step), [first] "=&r"(first), [any] "=&r"(any)                         \
      : [last] "r"(last), [rare] "r"(rare), [ones] "r"(Half::Ones), [case_bits] "r"(bits) \
      : "r4", "r5", "r6", "r8", "cc", "memory")
    if constexpr (RareFolds) {
      TUNELEDGER_RARE_TURN("orr r4, r4, %[case_bits]\n\t"
                           "orr r5, r5, %[case_bits]\n\t"
                           "orr r6, r6, %[case_bits]\n\t"
                           "orr r8, r8, %[case_bits]\n\t",
                           Half::Ones * 0x20);
    } else {
      TUNELEDGER_RARE_TURN("", rare);  // (no case bits: the same register twice)
    }
#undef TUNELEDGER_RARE_TURN
    // Past `last` with no mark, `step`; else the turn's step that holds the first mark.
    if (any == 0) return step;
    return first != 0 ? step - 2 * Width : step - Width;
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
