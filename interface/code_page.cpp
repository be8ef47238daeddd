#include "interface/code_page.h"

#include "tuneledger.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <emmintrin.h>
#endif

// x86-64 outside Windows widens an answer with AVX2 where the processor has it. (GCC for
// Windows can't keep the stack aligned for AVX2's registers: there SSE2 serves.)
#if defined(__x86_64__) && !defined(_WIN32)
#define TUNELEDGER_AVX2_WIDENS 1
#include <immintrin.h>
#endif

#include "search/kernels/lowest_bit.h"
#include "search/kernels/processor.h"

#if defined(TUNELEDGER_NEON_BESIDE)
#include <arm_neon.h>

#include "search/kernels/any_lane.h"
#endif

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

#if defined(__ARM_FEATURE_SIMD32)
#include <arm_acle.h>
#endif

namespace tuneledger {
namespace {

// The characters of bytes 0x80 to 0x9F, as the public header gives them to hosts.
constexpr char16_t HighControls[32] = TUNELEDGER_WINDOWS_1252_HIGH;

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

char16_t WideFromByte(unsigned char byte) {
  return byte >= 0x80 && byte <= 0x9F ? HighControls[byte - 0x80] : char16_t{byte};
}

namespace {

// Writes each of the `length` bytes at `text` as its character through the code page's table, one
// by one: the way of a text that holds a byte of 0x80-0x9F.
void WidenThroughTable(const char* text, std::size_t length, char16_t* out) {
  for (std::size_t i = 0; i < length; ++i) out[i] = WideFromByte(static_cast<unsigned char>(text[i]));
}

}  // namespace

char ByteFromWide(char32_t code_point) {
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
    return static_cast<char>(code_point);
  }
  for (unsigned i = 0; i < 32; ++i) {
    if (HighControls[i] == code_point) return static_cast<char>(0x80 + i);
  }
  return DefaultChar;
}

namespace {

bool IsAscii(char16_t unit) { return static_cast<char16_t>(unit - 1) < 0x7F; }  // 1-0x7F

// Copies the characters 1-0x7F at `text` one by one, from the `n`th on, at most `most` in all,
// and returns where they end.
std::size_t AsciiUnits(const char16_t* text, char* out, std::size_t n, std::size_t most) {
  while (n < most && IsAscii(text[n])) {
    out[n] = static_cast<char>(text[n]);
    ++n;
  }
  return n;
}

// A caller's text is read many units at a time, and the read that reaches its terminator may take
// in a few bytes past it, never past the end of its page (TUNELEDGER_READS_WITHIN_PAGES).

// How many units from `at` on lie in the page `at` is in.
std::size_t UnitsLeftInPage(const char16_t* at) {
  return (SmallestPage - reinterpret_cast<std::uintptr_t>(at) % SmallestPage) / sizeof(char16_t);
}

#if !defined(__SSE2__)
// Whether the sixteen bytes at `a` and at `b` are the same, in four words each.
TUNELEDGER_READS_WITHIN_PAGES bool SameSixteen(const char* a, const char* b) {
  std::uint32_t here[4], there[4];
  std::memcpy(here, a, sizeof here);
  std::memcpy(there, b, sizeof there);
  return ((here[0] ^ there[0]) | (here[1] ^ there[1]) | (here[2] ^ there[2]) | (here[3] ^ there[3])) == 0;
}

// Whether the bytes at `a` up to `end` (a multiple of sixteen of them) and those at `b` are the
// same, both on whole words, as a caller's text and the kept copy mostly are.
TUNELEDGER_READS_WITHIN_PAGES bool SameAlignedSteps(const char* a, const char* b, const char* end) {
#if defined(__arm__) && defined(__thumb2__)
  // ARM loads four words in one instruction (LDM) from such a place, and steps on with it; TEQ
  // compares two words, the next ones only while those before are equal (an IT block): eight
  // instructions a step, and the loop's test once every two steps, entered at the second where
  // their number is odd. Compilers take fourteen or more a step. (Registers chosen here, not by
  // the compiler, since LDM loads a list of them in the order of their numbers; r7, r9 and r11
  // are left alone, as an ABI may keep one of them for itself.) A step that differs sets `end`
  // to null, which `a` never is.
  if (a == end) return true;
#define TUNELEDGER_SAME_STEP          \
  "ldm %[a]!, {r4, r5, r6, r8}\n\t"   \
  "ldm %[b]!, {r3, r10, r12, lr}\n\t" \
  "teq r4, r3\n\t"                    \
  "ittt eq\n\t"                       \
  "teqeq r5, r10\n\t"                 \
  "teqeq r6, r12\n\t"                 \
  "teqeq r8, lr\n\t"                  \
  "bne 3f\n\t"
  asm("sub r3, %[end], %[a]\n\t"
      "tst r3, #16\n\t"
      "bne 2f\n"
      "1:\n\t"
      TUNELEDGER_SAME_STEP
      "2:\n\t"
      TUNELEDGER_SAME_STEP
      "cmp %[a], %[end]\n\t"
      "bne 1b\n\t"
      "b 4f\n"
      "3:\n\t"
      "mov %[end], #0\n"
      "4:"
      : [a] "+r"(a), [b] "+r"(b), [end] "+r"(end)
      :
      : "r3", "r4", "r5", "r6", "r8", "r10", "r12", "lr", "cc", "memory");
#undef TUNELEDGER_SAME_STEP
  return a == end;
#else
  for (; a != end; a += 16, b += 16) {
    if (!SameSixteen(a, b)) return false;
  }
  return true;
#endif
}

// Whether the `count` units at `text` and at `kept` are the same, sixteen bytes a step in words
// (SameUnitsInPageSse2 and SameUnitsInPageNeon take the steps in vectors), the last step
// overlapping those before; fewer than eight units one at a time. Reads nothing past them.
TUNELEDGER_READS_WITHIN_PAGES bool SameUnitsInPage(const char16_t* text, const char16_t* kept, std::size_t count) {
  const auto* a = reinterpret_cast<const char*>(text);
  const auto* b = reinterpret_cast<const char*>(kept);
  const std::size_t bytes = count * sizeof(char16_t);
  if (bytes < 16) {
    for (std::size_t unit = 0; unit < count; ++unit) {
      if (text[unit] != kept[unit]) return false;
    }
    return true;
  }
  const std::size_t steps = bytes / 16 * 16;
  if ((reinterpret_cast<std::uintptr_t>(a) | reinterpret_cast<std::uintptr_t>(b)) % 4 == 0) {
    if (!SameAlignedSteps(a, b, a + steps)) return false;
  } else {
    for (std::size_t at = 0; at < steps; at += 16) {
      if (!SameSixteen(a + at, b + at)) return false;
    }
  }
  return steps == bytes || SameSixteen(a + bytes - 16, b + bytes - 16);
}
#endif

#if defined(__i386__) || defined(__x86_64__)
// (Out of line: one copy serves a text in one page and one that runs on, which keeps the 64-bit
// DLL under 1.1 MB.)
[[gnu::noinline]] TUNELEDGER_SSE2_FUNCTION TUNELEDGER_READS_WITHIN_PAGES bool SameUnitsInPageSse2(const char16_t* text,
                                                                                                 const char16_t* kept,
                                                                                                 std::size_t count) {
  std::size_t n = 0;
  for (; n + 8 <= count; n += 8) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n));
    const __m128i there = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + n));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(here, there)) != 0xFFFF) return false;
  }
  for (; n < count; ++n) {
    if (text[n] != kept[n]) return false;
  }
  return true;
}
#endif

#if defined(__i386__) || defined(__x86_64__) || defined(TUNELEDGER_NEON_BESIDE) || defined(__wasm_simd128__)

// AsciiRun sixteen units a step from the `n`th unit on (the units before it are copied and 1-0x7F),
// for vectors of 16 bytes: `narrow16` copies the sixteen units at a place (32 bytes in one page)
// as bytes and returns how many of them lead as 1-0x7F, 16 when all do. The steps that stay
// within the page the text is in are counted once; where the 32 bytes would reach into the next
// page, and for the last few units of `most`, a unit at a time. Each instruction set's `narrow16`
// narrows with unsigned saturation (0 and above 0x7FFF to 0, above 0xFF to 0xFF): the bytes
// 1-0x7F, signed above 0, stand just where the units are 1-0x7F.
template <typename Narrow16>
[[gnu::always_inline]] inline std::size_t AsciiRunBySixteen(const char16_t* text, char* out, std::size_t most,
                                                            std::size_t n, Narrow16 narrow16) {
  while (n + 16 <= most) {
    // The units left in this page, read sixteen a step without asking again.
    const std::size_t in_page = UnitsLeftInPage(text + n);
    if (in_page < 16) {
      const std::size_t end = AsciiUnits(text, out, n, n + 1);
      if (end == n) return n;
      n = end;
      continue;
    }
    for (const std::size_t stop = std::min(most, n + in_page); n + 16 <= stop; n += 16) {
      const std::size_t ascii = narrow16(text + n, out + n);
      if (ascii != 16) return n + ascii;
    }
  }
  return AsciiUnits(text, out, n, most);
}
#endif

#if defined(__i386__) || defined(__x86_64__)
// (A lambda takes the attributes of the function it is in only where they are said again.)
#if defined(__SSE2__)
#define TUNELEDGER_SSE2_LAMBDA TUNELEDGER_READS_WITHIN_PAGES
#else
#define TUNELEDGER_SSE2_LAMBDA __attribute__((target("sse2"), no_sanitize("address", "thread")))
#endif

TUNELEDGER_SSE2_FUNCTION std::size_t AsciiRunSse2(const char16_t* text, char* out, std::size_t most) {
  return AsciiRunBySixteen(text, out, most, 0, [](const char16_t* units, char* bytes) TUNELEDGER_SSE2_LAMBDA {
    const auto* vectors = reinterpret_cast<const __m128i*>(units);
    const __m128i narrow = _mm_packus_epi16(_mm_loadu_si128(vectors), _mm_loadu_si128(vectors + 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes), narrow);
    const auto ascii = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi8(narrow, _mm_setzero_si128())));
    return ascii == 0xFFFF ? std::size_t{16} : static_cast<std::size_t>(__builtin_ctz(~ascii));
  });
}
#endif

#if defined(TUNELEDGER_NEON_BESIDE)
// NEON has no byte mask, and moving a comparison to core registers costs a step as much as the
// narrowing: past the first sixteen units, a step of 32 asks once whether all of them were 1-0x7F,
// and only a step that finds one that isn't is taken again sixteen units at a time, for where the
// run ends (a nibble a unit of one 64-bit mask).
[[gnu::target("fpu=neon")]] TUNELEDGER_READS_WITHIN_PAGES std::size_t AsciiRunNeon(const char16_t* text, char* out,
                                                                            std::size_t most) {
  const auto narrow16 = [](const char16_t* units, char* bytes)
                            __attribute__((target("fpu=neon"), no_sanitize("address", "thread"))) {
    const auto* from = reinterpret_cast<const std::uint8_t*>(units);
    const uint8x16_t narrowed = vcombine_u8(vqmovun_s16(vreinterpretq_s16_u8(vld1q_u8(from))),
                                            vqmovun_s16(vreinterpretq_s16_u8(vld1q_u8(from + 16))));
    vst1q_u8(reinterpret_cast<std::uint8_t*>(bytes), narrowed);
    const uint8x16_t ascii = vcgtq_s8(vreinterpretq_s8_u8(narrowed), vdupq_n_s8(0));
    const std::uint64_t mask = vget_lane_u64(vreinterpret_u64_u8(vshrn_n_u16(vreinterpretq_u16_u8(ascii), 4)), 0);
    return mask == ~std::uint64_t{0} ? std::size_t{16} : static_cast<std::size_t>(LowestBit(~mask)) / 4;
  };
  // Most texts are shorter than sixteen units: the first step is one of sixteen.
  if (most < 16 || UnitsLeftInPage(text) < 16) return AsciiRunBySixteen(text, out, most, 0, narrow16);
  std::size_t n = narrow16(text, out);
  if (n != 16) return n;
  for (;;) {
    // The units left in this page, read 32 a step without asking again.
    const std::size_t stop = std::min(most, n + UnitsLeftInPage(text + n));
    if (n + 32 > stop) break;
    const char16_t* from = text + n;
    auto* to = reinterpret_cast<std::uint8_t*>(out + n);
    for (const char16_t* const last = text + stop - 32; from <= last; from += 32, to += 32) {
      // Each unit's low byte (first, on a little-endian processor) in `val[0]`, its high byte in
      // `val[1]`: the low bytes are the copy, where every high byte is 0 and no low byte is 0 or
      // above 0x7F (their least, signed, is above 0).
      const uint8x16x2_t first = vld2q_u8(reinterpret_cast<const std::uint8_t*>(from));
      const uint8x16x2_t second = vld2q_u8(reinterpret_cast<const std::uint8_t*>(from + 16));
      vst1q_u8(to, first.val[0]);
      vst1q_u8(to + 16, second.val[0]);
      const int8x16_t least = vminq_s8(vreinterpretq_s8_u8(first.val[0]), vreinterpretq_s8_u8(second.val[0]));
      const uint8x16_t wrong = vorrq_u8(vorrq_u8(first.val[1], second.val[1]), vcleq_s8(least, vdupq_n_s8(0)));
      if (AnyLaneSet(wrong)) break;
    }
    n = static_cast<std::size_t>(from - text);
    if (n + 32 <= stop) break;  // a unit in the step is not 1-0x7F
  }
  // The rest, and the step that holds the run's end, sixteen units a step.
  return AsciiRunBySixteen(text, out, most, n, narrow16);
}
#endif

#if defined(__wasm_simd128__)
std::size_t AsciiRunSimd128(const char16_t* text, char* out, std::size_t most) {
  return AsciiRunBySixteen(text, out, most, 0, [](const char16_t* units, char* bytes) TUNELEDGER_READS_WITHIN_PAGES {
    const v128_t narrow = wasm_u8x16_narrow_i16x8(wasm_v128_load(units), wasm_v128_load(units + 8));
    wasm_v128_store(bytes, narrow);
    const auto ascii = static_cast<unsigned>(wasm_i8x16_bitmask(wasm_i8x16_gt(narrow, wasm_i8x16_splat(0))));
    return ascii == 0xFFFF ? std::size_t{16} : static_cast<std::size_t>(__builtin_ctz(~ascii));
  });
}
#endif

#if !defined(__SSE2__) && !defined(__wasm_simd128__)
// Without vectors, machine words: aligned ones, so that none reaches into the next page. A step
// takes four units in one 64-bit word where the processor (or WebAssembly) has 64-bit registers,
// else eight in four 32-bit words; a unit a step up to the first aligned step and after the last
// whole one. `NarrowStep` copies a step's units to `out` as bytes and says whether all of them
// were 1-0x7F (when not, it may have written some bytes all the same).
#if UINTPTR_MAX > 0xFFFFFFFFu || defined(__wasm__)
using StepUnits = std::uint64_t;
constexpr std::size_t StepLength = 4;
bool NarrowStep(std::uint64_t word, char* out) {
  constexpr std::uint64_t ones = 0x0001000100010001u;
  // None is 0x80 or more, and then none is 0 (it borrows, and sets its top bit).
  if ((word & ones * 0xFF80) != 0 || ((word - ones) & ones * 0x8000) != 0) return false;
  const std::uint64_t bytes = word | word >> 8;  // lanes below 0x80: nothing in their high bytes
  const auto four = static_cast<std::uint32_t>((bytes & 0xFFFF) | (bytes >> 16 & 0xFFFF0000u));
  std::memcpy(out, &four, sizeof four);
  return true;
}
#else
struct StepUnits {
  std::uint32_t words[4];  // two units each
};
constexpr std::size_t StepLength = 8;
bool NarrowStep(const StepUnits& step, char* out) {
  const std::uint32_t* w = step.words;
  if (((w[0] | w[1] | w[2] | w[3]) & 0xFF80FF80u) != 0) return false;  // a unit of 0x80 or more
  // Units below 0x80 have nothing in their high bytes, so a word's two low bytes meet in its
  // low half.
  const std::uint32_t first = ((w[0] | w[0] >> 8) & 0xFFFF) | (w[1] | w[1] >> 8) << 16;
  const std::uint32_t second = ((w[2] | w[2] >> 8) & 0xFFFF) | (w[3] | w[3] >> 8) << 16;
  std::memcpy(out, &first, sizeof first);
  std::memcpy(out + 4, &second, sizeof second);
  // Bytes below 0x80 plus 0x7F reach 0x80 where they aren't 0, and carry into no other byte.
  return ((first + 0x7F7F7F7Fu) & (second + 0x7F7F7F7Fu) & 0x80808080u) == 0x80808080u;
}
#endif

TUNELEDGER_READS_WITHIN_PAGES std::size_t AsciiRunWords(const char16_t* text, char* out, std::size_t most) {
  std::size_t n = 0;
  while (n < most && reinterpret_cast<std::uintptr_t>(text + n) % sizeof(StepUnits) != 0 && IsAscii(text[n])) {
    out[n] = static_cast<char>(text[n]);
    ++n;
  }
  if (reinterpret_cast<std::uintptr_t>(text + n) % sizeof(StepUnits) == 0) {
    const char16_t* from = text + n;
    char* to = out + n;
    for (std::size_t steps = (most - n) / StepLength; steps != 0; --steps, from += StepLength, to += StepLength) {
      StepUnits step;
      std::memcpy(&step, __builtin_assume_aligned(from, sizeof(StepUnits)), sizeof step);  // an aligned step
      if (!NarrowStep(step, to)) break;
    }
    n = static_cast<std::size_t>(from - text);
  }
  return AsciiUnits(text, out, n, most);
}
#endif

// The run of characters 1-0x7F at `text`, at most `most` of them, each copied to `out` as its
// byte (bytes past the run, up to `most`, may be written too); returns how many. Nearly every
// text a caller passes is one such run. `Vectors`: whether the vectors beside the baseline may
// run.
template <bool Vectors>
[[gnu::always_inline]] inline std::size_t AsciiRun(const char16_t* text, char* out, std::size_t most) {
#if defined(__SSE2__)
  return AsciiRunSse2(text, out, most);
#elif defined(__wasm_simd128__)
  return AsciiRunSimd128(text, out, most);
#elif defined(__i386__)
  if constexpr (Vectors) return AsciiRunSse2(text, out, most);
  return AsciiRunWords(text, out, most);
#elif defined(TUNELEDGER_NEON_BESIDE)
  if constexpr (Vectors) return AsciiRunNeon(text, out, most);
  return AsciiRunWords(text, out, most);
#else
  return AsciiRunWords(text, out, most);
#endif
}

#if defined(TUNELEDGER_NEON_BESIDE)
// The bytes that differ of the 32 at `a` and at `b`, in one load each (taken apart into even and
// odd bytes alike, which a comparison doesn't mind), as set bits of one vector.
[[gnu::target("fpu=neon"), gnu::always_inline]] inline uint8x16_t DifferingBytesNeon(const std::uint8_t* a,
                                                                                    const std::uint8_t* b) {
  const uint8x16x2_t here = vld2q_u8(a), there = vld2q_u8(b);
  return vorrq_u8(veorq_u8(here.val[0], there.val[0]), veorq_u8(here.val[1], there.val[1]));
}

// SameUnitsInPage 64 bytes a step, the differences gathered and asked about once at the end
// (moving a comparison to core registers costs NEON as much as the comparison; a text that
// differs is read to the end of its run, no further than the steps would have), then 32, then the
// last 32 overlapping those before; a run of 8 to 15 units in two steps of 16 bytes, overlapping.
[[gnu::target("fpu=neon")]] TUNELEDGER_READS_WITHIN_PAGES bool SameUnitsInPageNeon(const char16_t* text,
                                                                                  const char16_t* kept,
                                                                                  std::size_t count) {
  const auto* a = reinterpret_cast<const std::uint8_t*>(text);
  const auto* b = reinterpret_cast<const std::uint8_t*>(kept);
  if (count < 8) {
    for (std::size_t n = 0; n < count; ++n) {
      if (text[n] != kept[n]) return false;
    }
    return true;
  }
  uint8x16_t differ;
  if (count < 16) {
    const std::size_t last = 2 * (count - 8);
    differ = vorrq_u8(veorq_u8(vld1q_u8(a), vld1q_u8(b)), veorq_u8(vld1q_u8(a + last), vld1q_u8(b + last)));
  } else {
    differ = vdupq_n_u8(0);
    std::size_t n = 0;
    if (count >= 32) {
      // 64 bytes of each a turn, in 14 instructions where GCC takes 20 (it keeps an index beside
      // the addresses, and loads from each address less 32).
      const std::uint8_t *here = a, *there = b;
      const std::uint8_t* const last = a + 2 * count - 64;
      asm("1:\n\t"
          "vld2.8 {d16-d19}, [%[here]]!\n\t"
          "vld2.8 {d20-d23}, [%[there]]!\n\t"
          "vld2.8 {d24-d27}, [%[here]]!\n\t"
          "vld2.8 {d28-d31}, [%[there]]!\n\t"
          "veor q8, q8, q10\n\t"
          "veor q9, q9, q11\n\t"
          "veor q12, q12, q14\n\t"
          "veor q13, q13, q15\n\t"
          "vorr q8, q8, q9\n\t"
          "vorr q12, q12, q13\n\t"
          "vorr %q[differ], %q[differ], q8\n\t"
          "vorr %q[differ], %q[differ], q12\n\t"
          "cmp %[here], %[last]\n\t"
          "bls 1b"
          : [here] "+r"(here), [there] "+r"(there), [differ] "+w"(differ)
          : [last] "r"(last)
          : "d16", "d17", "d18", "d19", "d20", "d21", "d22", "d23", "d24", "d25", "d26", "d27", "d28", "d29",
            "d30", "d31", "cc", "memory");
      n = static_cast<std::size_t>(here - a) / 2;
    }
    if (n + 16 <= count) {
      differ = vorrq_u8(differ, DifferingBytesNeon(a + 2 * n, b + 2 * n));
      n += 16;
    }
    if (n < count) differ = vorrq_u8(differ, DifferingBytesNeon(a + 2 * count - 32, b + 2 * count - 32));
  }
  return !AnyLaneSet(differ);
}
#endif

// Whether the `count` units at `text` and at `kept` are the same, for `Half` to 2 x `Half` units
// (`Half`: 4 or 8) that lie in one page of the text: the first `Half` and the last `Half`, in
// machine words, overlapping where there are fewer than 2 x `Half`. (Fewer than four units cost
// no more one by one.) Each word is loaded on its own: copied as arrays, they would pass through
// the stack on a 32-bit processor.
template <std::size_t Half>
TUNELEDGER_READS_WITHIN_PAGES bool SameUnitsFromEachEnd(const char16_t* text, const char16_t* kept, std::size_t count) {
#if UINTPTR_MAX > 0xFFFFFFFFu || defined(__wasm__)
  using Word = std::uint64_t;
#else
  using Word = std::uint32_t;
#endif
  constexpr std::size_t Words = Half * sizeof(char16_t) / sizeof(Word);
  // (A lambda takes the attributes of the function it is in only where they are said again.)
  const auto differ = [](const char16_t* here, const char16_t* there) TUNELEDGER_READS_WITHIN_PAGES {
    Word bits = 0;
    for (std::size_t i = 0; i < Words; ++i) {
      Word a, b;
      std::memcpy(&a, reinterpret_cast<const char*>(here) + i * sizeof(Word), sizeof a);
      std::memcpy(&b, reinterpret_cast<const char*>(there) + i * sizeof(Word), sizeof b);
      bits |= a ^ b;
    }
    return bits;
  };
  return (differ(text, kept) | differ(text + count - Half, kept + count - Half)) == 0;
}

// SameUnitsInPage with the fastest steps this build may take.
[[gnu::always_inline]] inline bool SameUnitsInPageChosen(const char16_t* text, const char16_t* kept,
                                                         std::size_t count) {
#if defined(__SSE2__)
  return SameUnitsInPageSse2(text, kept, count);
#elif defined(__i386__)
  return RunsVectors() ? SameUnitsInPageSse2(text, kept, count) : SameUnitsInPage(text, kept, count);
#elif defined(TUNELEDGER_NEON_BESIDE)
  return RunsVectors() ? SameUnitsInPageNeon(text, kept, count) : SameUnitsInPage(text, kept, count);
#else
  return SameUnitsInPage(text, kept, count);
#endif
}

// SameUnits for a text too long to compare from each end that runs on into the next page: the
// units in its first page, then the rest as a text of its own, from the start of the next. Out of
// line, as few texts do. A text on an odd address (which no caller should pass, but one may) has
// a unit across the end of the page: that unit alone, then, which belongs to the text, since
// every unit before it was the same as the kept text's, which ends only at its terminator.
[[gnu::noinline]] bool SameUnitsPastAPage(const char16_t* text, const char16_t* kept, std::size_t count) {
  const std::size_t run = std::max<std::size_t>(UnitsLeftInPage(text), 1);
  return SameUnitsInPageChosen(text, kept, run) && SameUnits(text + run, kept + run, count - run);
}

}  // namespace

bool SameUnits(const char16_t* text, const char16_t* kept, std::size_t count) {
  if (count <= 8) {
    if (count >= 4 && UnitsLeftInPage(text) >= count) return SameUnitsFromEachEnd<4>(text, kept, count);
    // Else unit by unit: no read reaches past a unit that differs.
    for (std::size_t n = 0; n < count; ++n) {
      if (text[n] != kept[n]) return false;
    }
    return true;
  }
  if (count <= 16 && UnitsLeftInPage(text) >= count) return SameUnitsFromEachEnd<8>(text, kept, count);
  // Most texts lie in one page: there the steps at once.
  if (UnitsLeftInPage(text) >= count) return SameUnitsInPageChosen(text, kept, count);
  return SameUnitsPastAPage(text, kept, count);
}

namespace {

template <bool Vectors>
[[gnu::always_inline]] inline FieldText ToNarrowWith(const char16_t* text, char* field, std::size_t capacity) {
  std::size_t length = 0, units = 0;
  if (text != nullptr) {
    const std::size_t room = capacity - 1;  // the terminator's byte kept back
    const char16_t* unit = text;
    for (;;) {
      // Characters 1-0x7F, nearly every one a caller passes, in a loop of their own.
      const std::size_t run = AsciiRun<Vectors>(unit, field + length, room - length);
      unit += run;
      length += run;
      if (*unit == 0) break;
      if (length == room) {
        field[length] = '\0';
        return {field, length, false};
      }
      if (IsHighSurrogate(unit[0]) && IsLowSurrogate(unit[1])) {
        ++unit;  // the pair is one character beyond the code page
        field[length++] = DefaultChar;
      } else {
        field[length++] = ByteFromWide(*unit);
      }
      ++unit;
    }
    units = static_cast<std::size_t>(unit - text);
  }
  field[length] = '\0';
  return {field, length, true, units};
}

}  // namespace

#if defined(TUNELEDGER_VECTORS_BESIDE)
TUNELEDGER_VECTOR_COPY FieldText ToNarrowVectors(const char16_t* text, char* field, std::size_t capacity) {
  return ToNarrowWith<true>(text, field, capacity);
}
FieldText ToNarrowBaseline(const char16_t* text, char* field, std::size_t capacity) {
  return ToNarrowWith<false>(text, field, capacity);
}
#else
FieldText ToNarrow(const char16_t* text, char* field, std::size_t capacity) { return ToNarrowWith<false>(text, field, capacity); }
#endif

namespace {

#if defined(__i386__) || defined(__x86_64__)
// WidenAsOwnValues sixteen bytes at a time, for a text of 16 bytes or more: the last sixteen
// overlap those before, so that no byte is left over for a loop of one byte at a time. Bytes
// 0x80-0x9F are, signed, -128 to -97. `Ask`: whether to ask about them at all (not for an entry
// known to hold none).
template <bool Ask>
TUNELEDGER_SSE2_FUNCTION bool WidenAsOwnValuesSse2(const char* text, std::size_t length, char16_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i first_above_controls = _mm_set1_epi8(static_cast<char>(-96));
  for (std::size_t i = 0;; i += 16) {
    if (i + 16 > length) i = length - 16;
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    if (Ask && _mm_movemask_epi8(_mm_cmplt_epi8(bytes, first_above_controls)) != 0) return false;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
    if (i + 16 == length) return true;
  }
}
#endif

#if defined(TUNELEDGER_AVX2_WIDENS)
// ToWide for a text of 32 bytes or more, on a processor with AVX2: 32 bytes a step, as the SSE2
// loop takes sixteen, and the last 64 or fewer in two steps from each end, overlapping, that ask
// at once whether any byte is 0x80-0x9F (an entry mostly has 33 to 64 bytes: no loop at all).
// Only a text that holds such a byte takes the code page's table, byte by byte.
[[gnu::target("avx2")]] inline void WidenAvx2(__m256i bytes, char16_t* out) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_cvtepu8_epi16(_mm256_castsi256_si128(bytes)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 16), _mm256_cvtepu8_epi16(_mm256_extracti128_si256(bytes, 1)));
}

template <bool Ask>
[[gnu::target("avx2")]] char16_t* ToWideAvx2(const char* text, std::size_t length, char16_t* out) {
  // Bytes 0x80-0x9F are, signed, -128 to -97.
  const __m256i first_above_controls = _mm256_set1_epi8(static_cast<char>(-96));
  std::size_t i = 0;
  bool plain = true;
  for (; plain && i + 64 < length; i += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
    plain = !Ask || _mm256_movemask_epi8(_mm256_cmpgt_epi8(first_above_controls, bytes)) == 0;
    WidenAvx2(bytes, out + i);
  }
  const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + i));
  const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + length - 32));
  const __m256i controls =
      _mm256_or_si256(_mm256_cmpgt_epi8(first_above_controls, head), _mm256_cmpgt_epi8(first_above_controls, tail));
  if (!Ask || (plain && _mm256_movemask_epi8(controls) == 0)) {
    WidenAvx2(head, out + i);
    WidenAvx2(tail, out + length - 32);
  } else {
    WidenThroughTable(text, length, out);
  }
  return out + length;
}
#endif

#if defined(TUNELEDGER_NEON_BESIDE)
// Of the bytes of `a` and `b` as signed numbers, the least of each pair: bytes 0x80-0x9F are -128
// to -97, the least of all.
[[gnu::target("fpu=neon"), gnu::always_inline]] inline int8x16_t Least(uint8x16_t a, uint8x16_t b) {
  return vminq_s8(vreinterpretq_s8_u8(a), vreinterpretq_s8_u8(b));
}

// Whether any of the least bytes is one of 0x80-0x9F.
[[gnu::target("fpu=neon"), gnu::always_inline]] inline bool AnyControl(int8x16_t least) {
  return AnyLaneSet(vclt_s8(vmin_s8(vget_low_s8(least), vget_high_s8(least)), vdup_n_s8(-96)));
}

// The sixteen bytes of `v` as units at `out`: each byte with a zero byte after it, on a
// little-endian processor.
[[gnu::target("fpu=neon"), gnu::always_inline]] inline void WidenNeon(uint8x16_t v, char16_t* out) {
  vst2q_u8(reinterpret_cast<std::uint8_t*>(out), uint8x16x2_t{{v, vdupq_n_u8(0)}});
}

// WidenAsOwnValues for a text of 16 bytes or more, as ToWideAvx2 takes it: 32 bytes a step, and the
// last 64 or fewer in two steps from each end, overlapping (an entry mostly has 32 to 63 bytes: no
// loop at all), each asking once whether any of its bytes is 0x80-0x9F; under 32 bytes, two
// steps of sixteen from each end.
template <bool Ask>
[[gnu::target("fpu=neon")]] bool WidenAsOwnValuesNeon(const char* text, std::size_t length, char16_t* out) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
  if (length < 32) {
    const uint8x16_t head = vld1q_u8(bytes), tail = vld1q_u8(bytes + length - 16);
    if (Ask && AnyControl(Least(head, tail))) return false;
    WidenNeon(head, out);
    WidenNeon(tail, out + length - 16);
    return true;
  }
  std::size_t i = 0;
  for (; i + 64 < length; i += 32) {
    const uint8x16_t first = vld1q_u8(bytes + i), second = vld1q_u8(bytes + i + 16);
    if (Ask && AnyControl(Least(first, second))) return false;
    WidenNeon(first, out + i);
    WidenNeon(second, out + i + 16);
  }
  const std::size_t last = length - 32;
  const uint8x16_t a = vld1q_u8(bytes + i), b = vld1q_u8(bytes + i + 16);
  const uint8x16_t c = vld1q_u8(bytes + last), d = vld1q_u8(bytes + last + 16);
  if (Ask && AnyControl(vminq_s8(Least(a, b), Least(c, d)))) return false;
  WidenNeon(a, out + i);
  WidenNeon(b, out + i + 16);
  WidenNeon(c, out + last);
  WidenNeon(d, out + last + 16);
  return true;
}
#endif

#if defined(__wasm_simd128__)
// WidenAsOwnValues sixteen bytes a step, as the SSE2 loop does.
template <bool Ask>
bool WidenAsOwnValuesSimd128(const char* text, std::size_t length, char16_t* out) {
  for (std::size_t i = 0;; i += 16) {
    if (i + 16 > length) i = length - 16;
    const v128_t bytes = wasm_v128_load(text + i);
    const v128_t controls = wasm_u8x16_lt(wasm_i8x16_sub(bytes, wasm_i8x16_splat(-128)), wasm_i8x16_splat(0x20));
    if (Ask && wasm_v128_any_true(controls)) return false;
    wasm_v128_store(out + i, wasm_u16x8_extend_low_u8x16(bytes));
    wasm_v128_store(out + i + 8, wasm_u16x8_extend_high_u8x16(bytes));
    if (i + 16 == length) return true;
  }
}
#endif

// WidenAsOwnValues from the `i`th byte on, a byte at a time: a loop the compiler turns into
// vector code where it has vectors (an unsigned flag rather than a bool, and no early exit).
template <bool Ask>
bool WidenAsOwnValuesFrom(const char* text, std::size_t length, char16_t* out, std::size_t i) {
  unsigned high_controls = 0;
  for (; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    out[i] = byte;
    if constexpr (Ask) high_controls |= static_cast<unsigned char>(byte - 0x80) < 0x20;
  }
  return high_controls == 0;
}

#if !defined(__SSE2__) && !defined(__ARM_NEON)
#if defined(__ARM_FEATURE_SIMD32)
// ARM's byte arithmetic, which GCC's and clang's intrinsics give signed or unsigned words for.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-conversion"
// Bytes 0 and 2 of `word` in the 16-bit lanes of one word (UXTB16).
std::uint32_t EvenBytes(std::uint32_t word) { return __uxtb16(word); }
// 0xFF in each byte of `word` that lies in 0x80-0x9F, 0 in the others: a byte less 0x80 is 0x20
// or more where the byte isn't one, so that adding 0xE0 carries and sets the byte's GE flag.
std::uint32_t ControlBytes(std::uint32_t word) {
  __uadd8(word ^ 0x80808080u, 0xE0E0E0E0u);
  return __sel(0u, 0xFFFFFFFFu);
}
#pragma GCC diagnostic pop
#endif

#if defined(__arm__) && defined(__thumb2__) && defined(__ARM_FEATURE_SIMD32)
#define TUNELEDGER_ARM_WIDENS 1
// WidenAsOwnValuesWords' steps on 32-bit ARM (Thumb-2), from `from` (with `to` on a whole word) to
// the end of the text, of which `last` is sixteen bytes before: sixteen bytes a step, read in four
// words and stored as eight with two STMs, the last step overlapping those before (or eight bytes,
// where no more are left) and stored a word at a time. Each word's bytes are widened with UXTB16
// (bytes 0 and 2, or 1 and 3, in the halves of a word) and PKHBT/PKHTB, which join the halves in
// order: 28 instructions a step, where the compilers take 33 and spill registers around the last
// steps; 23 where the text is known to hold no byte of 0x80-0x9F. A step that holds a byte of 0x80
// or more asks (at label 7) whether one lies in 0x80-0x9F: UADD8 of each byte less 0x80 with 0xE0
// carries, and sets the byte's GE flag, unless it does. Registers as in SameAlignedSteps: r7, r9
// and r11 are left alone.
// The assembly's repeated pieces: whether any byte of the words in r3, r5, r8 and r10 is 0x80
// or more (the Z flag clear where one is); and the words in registers `a` and `b` (r3 and r5, or
// r8 and r10) widened into r3 to r6, in order.
#define TUNELEDGER_ANY_HIGH_BYTE \
  "orr r4, r3, r5\n\t"           \
  "orr r4, r4, r8\n\t"           \
  "orr r4, r4, r10\n\t"          \
  "tst r4, #0x80808080\n\t"
#define TUNELEDGER_WIDEN_PAIR(a, b) \
  "uxtb16 r12, " a "\n\t"           \
  "uxtb16 r4, " a ", ror #8\n\t"    \
  "pkhbt r3, r12, r4, lsl #16\n\t"  \
  "pkhtb r4, r4, r12, asr #16\n\t"  \
  "uxtb16 r12, " b "\n\t"           \
  "uxtb16 r6, " b ", ror #8\n\t"    \
  "pkhbt r5, r12, r6, lsl #16\n\t"  \
  "pkhtb r6, r6, r12, asr #16\n\t"
// (r3 to r6 at `to` + `at` bytes, a word at a time: `to` may lie off a whole word there.)
#define TUNELEDGER_STORE_WORDS(at)   \
  "str r3, [%[to], #" at "]\n\t"     \
  "str r4, [%[to], #" at " + 4]\n\t" \
  "str r5, [%[to], #" at " + 8]\n\t" \
  "str r6, [%[to], #" at " + 12]\n\t"
// The routine, with or without its questions about bytes of 0x80 or more: `ask16` after each
// step's loads and `ask_last` after those of the step at `last` (TUNELEDGER_ANY_HIGH_BYTE and a
// branch to the label that asks), `ask8` after the eight bytes' (the same with two words), and
// `askers` the code they branch to, after which the routine ends. (Volatile: without questions,
// nothing reads its outputs, and the compiler would drop it.)
#define TUNELEDGER_WIDEN_SIXTEENS(ask16, ask_last, ask8, askers)                     \
  asm volatile("cmp %[from], %[last]\n\t"                                           \
      "bhi 3f\n"                                                                    \
      "1:\n\t"                                                                      \
      "ldr r5, [%[from], #4]\n\t"                                                   \
      "ldr r8, [%[from], #8]\n\t"                                                   \
      "ldr r10, [%[from], #12]\n\t"                                                 \
      "ldr r3, [%[from]], #16\n\t" ask16 TUNELEDGER_WIDEN_PAIR("r3", "r5")          \
      "stm %[to]!, {r3, r4, r5, r6}\n\t" TUNELEDGER_WIDEN_PAIR("r8", "r10")         \
      "stm %[to]!, {r3, r4, r5, r6}\n\t"                                            \
      "cmp %[from], %[last]\n\t"                                                    \
      "bls 1b\n"                                                                    \
      /* Fewer than sixteen bytes left: `from` less `last` is 16 less their number. */ \
      "3:\n\t"                                                                      \
      "sub r3, %[from], %[last]\n\t"                                                \
      "cmp r3, #16\n\t"                                                             \
      "beq 8f\n\t"                                                                  \
      "sub %[to], %[to], r3, lsl #1\n\t" /* where the step at `last` goes */        \
      "cmp r3, #8\n\t"                                                              \
      "bhs 4f\n\t"                                                                  \
      /* More than eight: the sixteen bytes at `last`. */                            \
      "ldr r3, [%[last]]\n\t"                                                       \
      "ldr r5, [%[last], #4]\n\t"                                                   \
      "ldr r8, [%[last], #8]\n\t"                                                   \
      "ldr r10, [%[last], #12]\n\t" ask_last                                         \
      TUNELEDGER_WIDEN_PAIR("r3", "r5") TUNELEDGER_STORE_WORDS("0")                 \
      TUNELEDGER_WIDEN_PAIR("r8", "r10") TUNELEDGER_STORE_WORDS("16")               \
      "b 8f\n"                                                                      \
      /* Eight or fewer: the eight bytes at `last` + 8 (the two words the questions  \
         don't read as 0). */                                                        \
      "4:\n\t"                                                                      \
      "ldr r3, [%[last], #8]\n\t"                                                   \
      "ldr r5, [%[last], #12]\n\t" ask8                                             \
      TUNELEDGER_WIDEN_PAIR("r3", "r5") TUNELEDGER_STORE_WORDS("16") askers         \
      "8:"                                                                           \
      : [from] "+r"(from), [to] "+r"(to), [last] "+r"(last)                           \
      :                                                                              \
      : "r3", "r4", "r5", "r6", "r8", "r10", "r12", "lr", "cc", "memory")
template <bool Ask>
TUNELEDGER_READS_WITHIN_PAGES bool WidenSixteensArm(const char* from, char16_t* to, const char* last) {
  if constexpr (!Ask) {
    TUNELEDGER_WIDEN_SIXTEENS("", "", "", "");
    return true;
  } else {
    TUNELEDGER_WIDEN_SIXTEENS(
        TUNELEDGER_ANY_HIGH_BYTE "bne 5f\n"
                                 "2:\n\t",
        TUNELEDGER_ANY_HIGH_BYTE "bne 6f\n"
                                 "9:\n\t",
        "orr r4, r3, r5\n\t"
        "tst r4, #0x80808080\n\t"
        "bne 10f\n"
        "11:\n\t",
        // A step that holds a byte of 0x80 or more asks about it, and goes on where none lies in
        // 0x80-0x9F (the eight bytes at the end with two words of zeros).
        "b 8f\n"
        "5:\n\t"
        "bl 7f\n\t"
        "b 2b\n"
        "6:\n\t"
        "bl 7f\n\t"
        "b 9b\n"
        "10:\n\t"
        "mov r8, #0\n\t"
        "mov r10, #0\n\t"
        "bl 7f\n\t"
        "b 11b\n"
        // Whether any byte of r3, r5, r8 and r10 lies in 0x80-0x9F: back to the step where none
        // does, else `last` set to null, which it never is, and done.
        "7:\n\t"
        "mov r12, #0xE0E0E0E0\n\t"
        "mov r6, #0\n\t"
        "eor r4, r3, #0x80808080\n\t"
        "uadd8 r4, r4, r12\n\t"
        "sel r6, r6, r12\n\t"
        "eor r4, r5, #0x80808080\n\t"
        "uadd8 r4, r4, r12\n\t"
        "sel r6, r6, r12\n\t"
        "eor r4, r8, #0x80808080\n\t"
        "uadd8 r4, r4, r12\n\t"
        "sel r6, r6, r12\n\t"
        "eor r4, r10, #0x80808080\n\t"
        "uadd8 r4, r4, r12\n\t"
        "sel r6, r6, r12\n\t"
        "cmp r6, #0\n\t"
        "it eq\n\t"
        "bxeq lr\n\t"
        "mov %[last], #0\n");
    return last != nullptr;
  }
}
#undef TUNELEDGER_WIDEN_SIXTEENS
#undef TUNELEDGER_ANY_HIGH_BYTE
#undef TUNELEDGER_WIDEN_PAIR
#undef TUNELEDGER_STORE_WORDS
#endif

// WidenAsOwnValues without vectors the compiler may assume (32-bit ARM, WebAssembly without SIMD,
// 32-bit x86 without SSE2): sixteen bytes a step, in four 32-bit words, are checked and widened
// at once.
template <bool Ask>
bool WidenAsOwnValuesWords(const char* text, std::size_t length, char16_t* out) {
  // 0x80 in each byte of 0x80-0x9F (or, with ARM's byte arithmetic, 0xFF), and 0 in the others.
  const auto controls = [](std::uint32_t word) {
#if defined(__ARM_FEATURE_SIMD32)
    return ControlBytes(word);
#else
    // Such a byte has 100 for its top three bits, so it is a zero byte of `others`.
    const std::uint32_t others = (word & 0xE0E0E0E0u) ^ 0x80808080u;
    return (others - 0x01010101u) & ~others & 0x80808080u;
#endif
  };
  // Each byte of `word` in a 16-bit lane of its own: the first two in one word, the last two in
  // another (ARM's UXTB16 takes bytes 0 and 2, or 1 and 3, into the lanes of one word).
  const auto widened = [](std::uint32_t word) {
#if defined(__ARM_FEATURE_SIMD32)
    const std::uint32_t even = EvenBytes(word), odd = EvenBytes(word >> 8 | word << 24);
    const std::uint32_t first = (even & 0xFFFFu) | odd << 16, last = even >> 16 | (odd & 0xFFFF0000u);
#else
    const std::uint32_t first = (word & 0xFFu) | (word & 0xFF00u) << 8;
    const std::uint32_t last = (word >> 16 & 0xFFu) | (word >> 8 & 0xFF0000u);
#endif
    return std::uint64_t{last} << 32 | first;
  };
  const auto widen = [&](std::uint32_t word, char16_t* units) {
    const std::uint64_t four = widened(word);
    std::memcpy(units, &four, sizeof four);
  };
  // Eight bytes, in two words, as a step of sixteen below takes them.
  const auto eight = [&](const char* from, char16_t* to) {
    std::uint32_t words[2];
    std::memcpy(words, from, sizeof words);
    if (Ask && ((words[0] | words[1]) & 0x80808080u) != 0 && (controls(words[0]) | controls(words[1])) != 0) {
      return false;
    }
    widen(words[0], to);
    widen(words[1], to + 4);
    return true;
  };
  if (length >= 16) {
    const char* from = text;
    char16_t* to = out;
    // The first byte alone where that puts the rest of `out` on whole words.
    if (reinterpret_cast<std::uintptr_t>(to) % 4 != 0) {
      const auto byte = static_cast<unsigned char>(*from++);
      if (Ask && static_cast<unsigned char>(byte - 0x80) < 0x20) return false;
      *to++ = byte;
    }
#if defined(TUNELEDGER_ARM_WIDENS)
    return WidenSixteensArm<Ask>(from, to, text + length - 16);
#else
    // Sixteen bytes a step, the last step overlapping those before, as the vector loops do. Most
    // entries hold no byte of 0x80 or more, which one test of the four words tells; only a step
    // that holds one asks whether it lies in 0x80-0x9F.
    // (`to` on a whole word, where a 32-bit processor stores two words in one instruction: ARM's
    // STRD.)
    const auto step = [&](const char* at, char16_t* into) {
      std::uint32_t words[4];
      std::memcpy(words, at, sizeof words);
      if (Ask && ((words[0] | words[1] | words[2] | words[3]) & 0x80808080u) != 0 &&
          (controls(words[0]) | controls(words[1]) | controls(words[2]) | controls(words[3])) != 0) {
        return false;
      }
      const std::uint64_t units[4] = {widened(words[0]), widened(words[1]), widened(words[2]), widened(words[3])};
      std::memcpy(__builtin_assume_aligned(into, 4), units, sizeof units);
      return true;
    };
    for (const char* const last = text + length - 16; from <= last; from += 16, to += 16) {
      if (!step(from, to)) return false;
    }
    // Fewer than sixteen left: eight, and the last eight overlapping those before.
    const char* const end = text + length;
    if (end - from >= 8) {
      if (!eight(from, to)) return false;
      from += 8;
    }
    return from == end || eight(end - 8, out + length - 8);
#endif
  }
  // Shorter: eight bytes, four, and the rest one at a time.
  std::size_t i = 0;
  if (length >= 8) {
    if (!eight(text, out)) return false;
    i = 8;
  }
  if (i + 4 <= length) {
    std::uint32_t word;
    std::memcpy(&word, text + i, sizeof word);
    if (Ask && controls(word) != 0) return false;
    widen(word, out + i);
    i += 4;
  }
  return WidenAsOwnValuesFrom<Ask>(text, length, out, i);
}
#endif

// Writes each byte as the character of its own value, which is its character unless it lies in
// 0x80-0x9F; says whether none did (when one did, `out` may be only partly written). `Vectors`:
// whether the vectors beside the baseline may run; `Ask`: whether to ask about those bytes at all
// (not for a text known to hold none).
template <bool Vectors, bool Ask>
[[gnu::always_inline]] inline bool WidenAsOwnValues(const char* text, std::size_t length, char16_t* out) {
#if defined(__SSE2__)
  if (length >= 16) return WidenAsOwnValuesSse2<Ask>(text, length, out);
#elif defined(__i386__)
  if constexpr (Vectors) {
    if (length >= 16) return WidenAsOwnValuesSse2<Ask>(text, length, out);
  }
#endif
#if defined(TUNELEDGER_NEON_BESIDE)
  if constexpr (Vectors) {
    if (length >= 16) return WidenAsOwnValuesNeon<Ask>(text, length, out);
  }
#endif
#if defined(__wasm_simd128__)
  if (length >= 16) return WidenAsOwnValuesSimd128<Ask>(text, length, out);
#endif
#if !defined(__SSE2__) && !defined(__ARM_NEON)
  return WidenAsOwnValuesWords<Ask>(text, length, out);
#else
  return WidenAsOwnValuesFrom<Ask>(text, length, out, 0);
#endif
}

template <bool Vectors, bool Ask>
[[gnu::always_inline]] inline char16_t* ToWideWith(const char* text, std::size_t length, char16_t* out) {
  if (!WidenAsOwnValues<Vectors, Ask>(text, length, out)) {
    WidenThroughTable(text, length, out);
  }
  return out + length;
}

}  // namespace

// Every answer passes through here: most entries are plain bytes, widened many at a time, and
// only an entry holding a byte of 0x80-0x9F takes the code page's table, byte by byte. An entry
// known to hold none (ToWidePlain) is widened without asking.
#if defined(TUNELEDGER_NEON_BESIDE)
namespace {

// ToWideVectors for the other lengths, and for an entry with a byte of 0x80-0x9F: out of line, so
// that the lengths most entries have take no frame for their registers.
template <bool Ask>
[[gnu::target("fpu=neon"), gnu::noinline]] char16_t* ToWideOtherLengthsNeon(const char* text, std::size_t length,
                                                                          char16_t* out) {
  return ToWideWith<true, Ask>(text, length, out);
}

// Most entries have 32 to 64 bytes: WidenAsOwnValuesNeon's two steps from each end, with the
// registers chosen here. VST2 stores two vectors interleaved, a byte of each in turn, from
// registers side by side: each of the four vectors is loaded where a vector of zeros follows it,
// where the compilers load them elsewhere and move each to its place (six moves, and a frame for
// the registers they chose): 35 instructions for such an entry, where they took 54 (26 for an
// entry known to hold no byte of 0x80-0x9F, which asks nothing). (GCC still saves three
// registers around the assembly, which uses none of them: with any memory clobber or memory
// operand it does.)
template <bool Ask>
[[gnu::target("fpu=neon"), gnu::always_inline]] inline char16_t* ToWideNeon(const char* text, std::size_t length,
                                                                         char16_t* out) {
  if (length - 32 > 32) return ToWideOtherLengthsNeon<Ask>(text, length, out);
  // Two registers beside the three arguments, of those a function may use without saving them: r3
  // steps over each pair of vectors, and with r12 says whether any byte of 0x80-0x9F (signed,
  // less than -96: the least of all then is) stands among them, which the flags tell after the
  // stores. `ask`: that question, or nothing.
  bool controls = false;
#define TUNELEDGER_WIDEN_FROM_EACH_END(ask, flags)                                                                   \
  asm("mov r3, %[text]\n\t"                                                                                         \
      "vld1.8 {d16-d17}, [r3]!\n\t"                                                                                 \
      "vld1.8 {d20-d21}, [r3]\n\t"                                                                                  \
      "add r3, %[text], %[length]\n\t"                                                                              \
      "sub r3, r3, #32\n\t"                                                                                         \
      "vld1.8 {d24-d25}, [r3]!\n\t"                                                                                 \
      "vld1.8 {d28-d29}, [r3]\n\t" ask                                                                              \
      "vmov.i8 q9, #0\n\t"                                                                                          \
      "vmov.i8 q11, #0\n\t"                                                                                         \
      "vmov.i8 q13, #0\n\t"                                                                                         \
      "vmov.i8 q15, #0\n\t"                                                                                         \
      "mov r3, %[out]\n\t"                                                                                          \
      "vst2.8 {d16-d19}, [r3]!\n\t"                                                                                 \
      "vst2.8 {d20-d23}, [r3]\n\t"                                                                                  \
      "add r3, %[out], %[length], lsl #1\n\t"                                                                       \
      "sub r3, r3, #64\n\t"                                                                                         \
      "vst2.8 {d24-d27}, [r3]!\n\t"                                                                                 \
      "vst2.8 {d28-d31}, [r3]\n"                                                                                    \
      "1:"                                                                                                          \
      : flags                                                                                                       \
      : [text] "r"(text), [length] "r"(length), [out] "r"(out)                                                      \
      : "r3", "r12", "d0", "d1", "d2", "d3", "d16", "d17", "d18", "d19", "d20", "d21", "d22", "d23", "d24", "d25", \
        "d26", "d27", "d28", "d29", "d30", "d31", "memory")
  if constexpr (Ask) {
    TUNELEDGER_WIDEN_FROM_EACH_END("vmin.s8 q0, q8, q10\n\t"
                                   "vmin.s8 q1, q12, q14\n\t"
                                   "vmin.s8 q0, q0, q1\n\t"
                                   "vmin.s8 d0, d0, d1\n\t"
                                   "vmov.i8 d1, #0xa0\n\t"
                                   "vcgt.s8 d0, d1, d0\n\t"
                                   "vmov r3, r12, d0\n\t"
                                   "orrs r3, r3, r12\n\t"
                                   "bne 1f\n\t",
                                   "=@ccne"(controls));
  } else {
    TUNELEDGER_WIDEN_FROM_EACH_END("", );
  }
#undef TUNELEDGER_WIDEN_FROM_EACH_END
  // (An entry with such a byte is taken again, by the code page's table.)
  if (Ask && controls) return ToWideOtherLengthsNeon<Ask>(text, length, out);
  return out + length;
}

}  // namespace

TUNELEDGER_VECTOR_COPY char16_t* ToWideVectors(const char* text, std::size_t length, char16_t* out) {
  return ToWideNeon<true>(text, length, out);
}
TUNELEDGER_VECTOR_COPY char16_t* ToWidePlainVectors(const char* text, std::size_t length, char16_t* out) {
  return ToWideNeon<false>(text, length, out);
}
#elif defined(TUNELEDGER_VECTORS_BESIDE)
TUNELEDGER_VECTOR_COPY char16_t* ToWideVectors(const char* text, std::size_t length, char16_t* out) {
  return ToWideWith<true, true>(text, length, out);
}
#endif
#if defined(TUNELEDGER_VECTORS_BESIDE)
char16_t* ToWideBaseline(const char* text, std::size_t length, char16_t* out) {
  return ToWideWith<false, true>(text, length, out);
}
#if !defined(__i386__)
char16_t* ToWidePlainBaseline(const char* text, std::size_t length, char16_t* out) {
  return ToWideWith<false, false>(text, length, out);
}
#endif
#else
namespace {

template <bool Ask>
[[gnu::always_inline]] inline char16_t* ToWideChosen(const char* text, std::size_t length, char16_t* out) {
#if defined(TUNELEDGER_AVX2_WIDENS)
  if (length >= 32 && RunsAvx2()) return ToWideAvx2<Ask>(text, length, out);
#endif
  return ToWideWith<false, Ask>(text, length, out);
}

}  // namespace

char16_t* ToWide(const char* text, std::size_t length, char16_t* out) { return ToWideChosen<true>(text, length, out); }
#if !defined(__i386__)
char16_t* ToWidePlain(const char* text, std::size_t length, char16_t* out) {
  return ToWideChosen<false>(text, length, out);
}
#endif
#endif

}  // namespace tuneledger
