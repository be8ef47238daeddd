// The stand-ins, from the documentation of each CE function (Windows Embedded Compact 7):
//   TlsAlloc     the lowest free slot of the process's 64, or TLS_OUT_OF_INDEXES (0xFFFFFFFF);
//                a new slot reads null on every thread
//   TlsGetValue  the calling thread's value of a slot taken, null where never set
//   TlsSetValue  sets it; FALSE for a slot not taken
//   TlsFree      gives a slot back; FALSE for a slot not taken
//   GetProcessHeap, HeapAlloc (HEAP_ZERO_MEMORY: zeroed; null when there is no memory),
//   HeapFree     (FALSE for a block the heap never gave, or gave back already)
//   InitializeCriticalSection, EnterCriticalSection (recursive: the owner may enter again),
//   LeaveCriticalSection, DeleteCriticalSection (on one not held)
//   memchr, memcmp, memcpy, memmove, memset as the C library has them
// Everything runs with the calling conventions of 32-bit ARM, which Windows CE and Linux share
// for integer and pointer arguments.
#include "tests/wince_loader/coredll.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

namespace coredll {
namespace {

using BOOL = int;
using DWORD = std::uint32_t;
constexpr DWORD TlsOutOfIndexes = 0xFFFFFFFF;
constexpr DWORD HeapZeroMemory = 0x00000008;

std::mutex state_lock;  // guards everything below
std::string misuse;
void Misuse(const std::string& what) {
  if (misuse.find(what) == std::string::npos) misuse += (misuse.empty() ? "" : "; ") + what;
}

// TLS: each thread's values in an array of its own, each value counting only while its slot is
// in the taking it was set in. A slot's generation moves on at each TlsAlloc and TlsFree, odd
// while the slot is taken, so that a new slot reads null on every thread and a slot given back
// is told from one taken. TlsGetValue, which every call of the library makes, reads without the
// lock and asks no more on its way to a value: CE's own reads the thread's slot in a few
// instructions, and a lock or a library call there would count the stand-in's work as the
// library's in bench/builds.sh.
struct Value {
  void* value;
  std::uint32_t generation;
};
thread_local Value values[TlsSlots];
std::atomic<std::uint32_t> generations[TlsSlots];

bool IsTaken(DWORD slot) { return generations[slot].load(std::memory_order_relaxed) % 2 == 1; }

DWORD TlsAlloc() {
  std::lock_guard<std::mutex> hold(state_lock);
  for (int slot = 0; slot < TlsSlots; ++slot) {
    if (IsTaken(static_cast<DWORD>(slot))) continue;
    generations[slot].fetch_add(1, std::memory_order_release);
    return static_cast<DWORD>(slot);
  }
  return TlsOutOfIndexes;
}

bool Taken(DWORD slot, const char* call) {
  std::lock_guard<std::mutex> hold(state_lock);
  if (slot < TlsSlots && IsTaken(slot)) return true;
  Misuse(std::string(call) + " on a slot not taken");
  return false;
}

BOOL TlsFree(DWORD slot) {
  if (!Taken(slot, "TlsFree")) return 0;
  std::lock_guard<std::mutex> hold(state_lock);
  generations[slot].fetch_add(1, std::memory_order_release);
  return 1;
}

// A slot's value where it was never set on this thread (null), or where the slot isn't taken (a
// misuse, reported).
[[gnu::noinline]] void* TlsValueNotSet(DWORD slot) {
  Taken(slot, "TlsGetValue");
  return nullptr;
}

void* TlsGetValue(DWORD slot) {
  if (slot < TlsSlots) {
    const Value value = values[slot];
    // (A value set in a taking of the slot, whose generation is odd, while it is still taken.)
    if (value.generation == generations[slot].load(std::memory_order_relaxed)) return value.value;
  }
  return TlsValueNotSet(slot);
}

BOOL TlsSetValue(DWORD slot, void* value) {
  if (!Taken(slot, "TlsSetValue")) return 0;
  values[slot] = {value, generations[slot].load(std::memory_order_relaxed)};
  return 1;
}

// The process heap: blocks from malloc, each remembered until it is freed.
int process_heap;
std::set<void*> blocks;

void* GetProcessHeap() { return &process_heap; }

void* HeapAlloc(void* heap, DWORD flags, DWORD bytes) {
  if (heap != &process_heap) {
    std::lock_guard<std::mutex> hold(state_lock);
    Misuse("HeapAlloc on a heap that is not the process heap");
    return nullptr;
  }
  void* block = (flags & HeapZeroMemory) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  if (block == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(state_lock);
  blocks.insert(block);
  return block;
}

BOOL HeapFree(void* heap, DWORD, void* block) {
  std::lock_guard<std::mutex> hold(state_lock);
  if (heap != &process_heap) {
    Misuse("HeapFree on a heap that is not the process heap");
    return 0;
  }
  if (blocks.erase(block) == 0) {
    Misuse("HeapFree of a block the heap did not give out, or freed already");
    return 0;
  }
  std::free(block);
  return 1;
}

// Critical sections: CE's CRITICAL_SECTION is 20 bytes, so the caller's holds only a pointer to
// the mutex, made here.
struct Section {
  std::recursive_mutex mutex;
  std::atomic<int> depth{0};
};
std::map<void*, Section*> sections;  // by the caller's CRITICAL_SECTION

Section* Find(void* critical_section, const char* call) {
  std::lock_guard<std::mutex> hold(state_lock);
  auto found = sections.find(critical_section);
  if (found != sections.end()) return found->second;
  Misuse(std::string(call) + " on a critical section never initialized, or deleted");
  return nullptr;
}

void InitializeCriticalSection(void* critical_section) {
  std::lock_guard<std::mutex> hold(state_lock);
  if (sections.count(critical_section)) Misuse("InitializeCriticalSection twice without DeleteCriticalSection");
  sections[critical_section] = new Section;
  std::memcpy(critical_section, &sections[critical_section], sizeof(Section*));
}

void DeleteCriticalSection(void* critical_section) {
  Section* section = Find(critical_section, "DeleteCriticalSection");
  if (section == nullptr) return;
  std::lock_guard<std::mutex> hold(state_lock);
  if (section->depth != 0) Misuse("DeleteCriticalSection while it is held");
  sections.erase(critical_section);
  delete section;
}

void EnterCriticalSection(void* critical_section) {
  if (Section* section = Find(critical_section, "EnterCriticalSection")) {
    section->mutex.lock();
    ++section->depth;
  }
}

void LeaveCriticalSection(void* critical_section) {
  if (Section* section = Find(critical_section, "LeaveCriticalSection")) {
    if (section->depth == 0) {
      std::lock_guard<std::mutex> hold(state_lock);
      Misuse("LeaveCriticalSection of one not held");
      return;
    }
    --section->depth;
    section->mutex.unlock();
  }
}

template <typename Function>
void* Address(Function* function) {
  return reinterpret_cast<void*>(function);
}

}  // namespace

void* Function(const std::string& name) {
  static const std::map<std::string, void*> functions = {
      {"TlsAlloc", Address(&TlsAlloc)},
      {"TlsFree", Address(&TlsFree)},
      {"TlsGetValue", Address(&TlsGetValue)},
      {"TlsSetValue", Address(&TlsSetValue)},
      {"GetProcessHeap", Address(&GetProcessHeap)},
      {"HeapAlloc", Address(&HeapAlloc)},
      {"HeapFree", Address(&HeapFree)},
      {"InitializeCriticalSection", Address(&InitializeCriticalSection)},
      {"DeleteCriticalSection", Address(&DeleteCriticalSection)},
      {"EnterCriticalSection", Address(&EnterCriticalSection)},
      {"LeaveCriticalSection", Address(&LeaveCriticalSection)},
      {"memchr", Address(static_cast<void* (*)(void*, int, std::size_t)>(&std::memchr))},
      {"memcmp", Address(&std::memcmp)},
      {"memcpy", Address(&std::memcpy)},
      {"memmove", Address(&std::memmove)},
      {"memset", Address(&std::memset)},
  };
  auto found = functions.find(name);
  return found == functions.end() ? nullptr : found->second;
}

int HeldHeapBlocks() {
  std::lock_guard<std::mutex> hold(state_lock);
  return static_cast<int>(blocks.size());
}

int HeldTlsSlots() {
  std::lock_guard<std::mutex> hold(state_lock);
  int held = 0;
  for (DWORD slot = 0; slot < TlsSlots; ++slot) held += IsTaken(slot) ? 1 : 0;
  return held;
}

int HeldCriticalSections() {
  std::lock_guard<std::mutex> hold(state_lock);
  return static_cast<int>(sections.size());
}

std::string TakeMisuse() {
  std::lock_guard<std::mutex> hold(state_lock);
  std::string taken_misuse;
  taken_misuse.swap(misuse);
  return taken_misuse;
}

}  // namespace coredll
