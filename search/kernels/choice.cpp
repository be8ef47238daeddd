// Which variants of FindFolded this build has, which of them this processor runs, and the one
// the searches use: the last the processor runs, the fastest.
#include <atomic>

#include "search/kernels/find_folded.h"
#include "search/kernels/processor.h"
#include "search/kernels/scan_loop.h"

namespace tuneledger {
namespace {

// Constant data, so that listing the variants needs no guarded static. Each variant needs what
// the one before it needs, and more (every AVX2 processor has SSE2), so those this processor
// runs are the first few of the list.
constexpr FindFoldedVariant AllVariants[] = {
    {"portable", FindFoldedWords, EntriesHoldingWords},
#if defined(TUNELEDGER_WORD32_VARIANT)
    {"word32", FindFoldedWords32, EntriesHoldingWords32},
#endif
#if defined(TUNELEDGER_NEON_VARIANT)
    {"neon", FindFoldedNeon, EntriesHoldingNeon},
#endif
#if defined(TUNELEDGER_SSE2_VARIANT)
    {"sse2", FindFoldedSse2, EntriesHoldingSse2},
#endif
#if defined(TUNELEDGER_AVX2_VARIANT)
    {"avx2", FindFoldedAvx2, EntriesHoldingAvx2},
#endif
#if defined(TUNELEDGER_SIMD128_VARIANT)
    // WebAssembly has no run-time test: an engine without SIMD refuses the whole module, and
    // the module's loader gives it the build without this variant instead.
    {"simd128", FindFoldedSimd128, EntriesHoldingSimd128},
#endif
};

std::size_t VariantsThisProcessorRuns() {
  std::size_t count = 1;
#if defined(TUNELEDGER_WORD32_VARIANT)
  ++count;
#endif
#if defined(TUNELEDGER_NEON_VARIANT)
  if (!RunsNeon()) return count;
  ++count;
#endif
#if defined(TUNELEDGER_SSE2_VARIANT)
  if (!RunsSse2()) return count;
  ++count;
#endif
#if defined(TUNELEDGER_AVX2_VARIANT)
  if (!RunsAvx2()) return count;
  ++count;
#endif
#if defined(TUNELEDGER_SIMD128_VARIANT)
  ++count;
#endif
  return count;
}

}  // namespace

std::uint64_t MarkByFinding(FindFoldedFunction find, const Needle& needle, int base, std::uint64_t entries) {
  std::uint64_t held = 0;
  for (int i = 0; i < 64; ++i) {
    if ((entries >> i & 1) == 0) continue;
    int end = i + 1;  // past the run of entries side by side from i
    while (end < 64 && (entries >> end & 1) != 0) ++end;
    const char* run_end = EntryBytes + EntryOffsets[base + end];
    for (int entry = base + i; entry < base + end; ++entry) {
      const char* at = find(EntryBytes + EntryOffsets[entry], run_end, needle);
      if (at == nullptr) break;
      while (EntryBytes + EntryOffsets[entry + 1] <= at) ++entry;
      held |= std::uint64_t{1} << (entry - base);
    }
    i = end;
  }
  return held;
}

// Every thread that finds this empty picks the same variant, so a race only repeats the choice.
std::atomic<FindFoldedFunction> ActiveVariant{nullptr};

const FindFoldedVariant* FindFoldedVariants(std::size_t* count) {
  *count = VariantsThisProcessorRuns();
  return AllVariants;
}

FindFoldedFunction ChooseFindFolded() {
  const FindFoldedFunction find = AllVariants[VariantsThisProcessorRuns() - 1].find;
  ActiveVariant.store(find, std::memory_order_relaxed);
  return find;
}

EntriesHoldingFunction EntriesHoldingFor(FindFoldedFunction find) {
  for (const FindFoldedVariant& variant : AllVariants) {
    if (variant.find == find) return variant.holding;
  }
  return AllVariants[0].holding;
}

void UseFindFolded(FindFoldedFunction find) { ActiveVariant.store(find, std::memory_order_relaxed); }

#if defined(TUNELEDGER_VECTORS_BESIDE)
int vectors_at_load = 0;

namespace {

[[gnu::constructor]] void AskAtLoad() {
#if defined(__i386__)
  const bool vectors = RunsSse2();
#else
  const bool vectors = RunsNeon();
#endif
  __atomic_store_n(&vectors_at_load, vectors ? 1 : 0, __ATOMIC_RELAXED);
}

}  // namespace
#endif

}  // namespace tuneledger
