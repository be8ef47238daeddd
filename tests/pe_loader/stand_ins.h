// What the stand-ins of every system keep alike, each with the documented behaviour of the Windows
// function it serves (both CE's COREDLL.dll and 32-bit Windows' KERNEL32.dll have these), and
// each counting what the DLL holds: TLS slots, the process heap's blocks (and any other heap's),
// critical sections, and the misuse seen. A system's stand-ins (wince/coredll.cpp,
// win32/system.cpp) are these with its calling convention.
#ifndef TUNELEDGER_TESTS_PE_LOADER_STAND_INS_H
#define TUNELEDGER_TESTS_PE_LOADER_STAND_INS_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace stand_in {

// Misuse (a block freed twice or never given, a slot not taken, a lock left while not held...),
// each kind once; Take gives it and clears it, "" for none.
void Misuse(const std::string& what);
std::string TakeMisuse();

// TLS: the process's `Slots` slots, each thread's values in an array of its own. A slot's
// generation moves on at each Alloc and Free, odd while the slot is taken, so that a new slot
// reads null on every thread and a slot given back is told from one taken. Get reads without a
// lock and asks no more on its way to a value: the system's own reads the thread's slot in a few
// instructions, and a lock or a call there would count the stand-in's work as the DLL's in
// bench/builds.sh.
template <int Slots>
class TlsTable {
 public:
  static constexpr std::uint32_t OutOfIndexes = 0xFFFFFFFF;

  // The lowest free slot, or OutOfIndexes.
  static std::uint32_t Alloc();
  // False (and a misuse) for a slot not taken.
  static bool Free(std::uint32_t slot);
  static bool Set(std::uint32_t slot, void* value);
  // The calling thread's value of a slot taken; null where never set, and for a slot not taken
  // (with `*taken` false and a misuse).
  static void* Get(std::uint32_t slot, bool* taken = nullptr) {
    if (slot < Slots) {
      const Value value = values[slot];
      // (A value set in a taking of the slot, whose generation is odd, while it is still taken.)
      if (value.generation == generations[slot].load(std::memory_order_relaxed)) return value.value;
    }
    return NotSet(slot, taken);
  }
  static int Held();

 private:
  struct Value {
    void* value;
    std::uint32_t generation;
  };
  static bool IsTaken(std::uint32_t slot) {
    return slot < Slots && generations[slot].load(std::memory_order_relaxed) % 2 == 1;
  }
  static bool Taken(std::uint32_t slot, const char* call);
  [[gnu::noinline]] static void* NotSet(std::uint32_t slot, bool* taken);

  static thread_local Value values[Slots];
  static std::atomic<std::uint32_t> generations[Slots];
};

// The process heap: blocks from malloc (zeroed when asked), each remembered until it is freed.
// While the heap is exhausted no block is given.
void* ProcessHeap();
void* HeapAllocate(void* heap, std::size_t bytes, bool zeroed, const char* call = "HeapAlloc");
bool HeapFree(void* heap, void* block, const char* call = "HeapFree");
void ExhaustHeap(bool exhausted);
bool HeapExhausted();
int HeldHeapBlocks();

// Critical sections: the caller's CRITICAL_SECTION (20 bytes on CE, 24 on 32-bit Windows) holds
// a pointer to a recursive mutex made here. The owner may enter again.
void InitializeCriticalSection(void* critical_section);
void DeleteCriticalSection(void* critical_section);
void EnterCriticalSection(void* critical_section);
void LeaveCriticalSection(void* critical_section);
int HeldCriticalSections();
// Entries of every critical section not yet left.
int EnteredCriticalSections();

// --- TlsTable's members, here so that a system's TlsGetValue inlines Get.

// Guards the slots being taken and given back (Get needs no lock).
std::mutex& TlsLock();

// Guards the tables' slots being taken and given back (Get needs no lock).
std::mutex& TlsLock();

template <int Slots>
thread_local typename TlsTable<Slots>::Value TlsTable<Slots>::values[Slots];
template <int Slots>
std::atomic<std::uint32_t> TlsTable<Slots>::generations[Slots];

template <int Slots>
std::uint32_t TlsTable<Slots>::Alloc() {
  std::lock_guard<std::mutex> hold(TlsLock());
  for (std::uint32_t slot = 0; slot < Slots; ++slot) {
    if (IsTaken(slot)) continue;
    generations[slot].fetch_add(1, std::memory_order_release);
    return slot;
  }
  return OutOfIndexes;
}

template <int Slots>
bool TlsTable<Slots>::Taken(std::uint32_t slot, const char* call) {
  std::lock_guard<std::mutex> hold(TlsLock());
  if (IsTaken(slot)) return true;
  Misuse(std::string(call) + " on a slot not taken");
  return false;
}

template <int Slots>
bool TlsTable<Slots>::Free(std::uint32_t slot) {
  if (!Taken(slot, "TlsFree")) return false;
  std::lock_guard<std::mutex> hold(TlsLock());
  generations[slot].fetch_add(1, std::memory_order_release);
  return true;
}

template <int Slots>
bool TlsTable<Slots>::Set(std::uint32_t slot, void* value) {
  if (!Taken(slot, "TlsSetValue")) return false;
  values[slot] = {value, generations[slot].load(std::memory_order_relaxed)};
  return true;
}

template <int Slots>
void* TlsTable<Slots>::NotSet(std::uint32_t slot, bool* taken) {
  const bool is_taken = Taken(slot, "TlsGetValue");
  if (taken != nullptr) *taken = is_taken;
  return nullptr;
}

template <int Slots>
int TlsTable<Slots>::Held() {
  std::lock_guard<std::mutex> hold(TlsLock());
  int held = 0;
  for (std::uint32_t slot = 0; slot < Slots; ++slot) held += IsTaken(slot) ? 1 : 0;
  return held;
}

}  // namespace stand_in

#endif
