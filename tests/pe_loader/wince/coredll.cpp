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
// Each is the shared stand-in (tests/pe_loader/stand_ins.h) as CE calls it: with the calling
// conventions of 32-bit ARM, which Windows CE and Linux share for integer and pointer arguments.
#include "tests/pe_loader/wince/coredll.h"

#include <cstdint>
#include <cstring>
#include <map>

#include "tests/pe_loader/stand_ins.h"

namespace coredll {
namespace {

using BOOL = int;
using DWORD = std::uint32_t;
using Tls = stand_in::TlsTable<TlsSlots>;
constexpr DWORD HeapZeroMemory = 0x00000008;

DWORD TlsAlloc() { return Tls::Alloc(); }
BOOL TlsFree(DWORD slot) { return Tls::Free(slot); }
void* TlsGetValue(DWORD slot) { return Tls::Get(slot); }
BOOL TlsSetValue(DWORD slot, void* value) { return Tls::Set(slot, value); }

void* GetProcessHeap() { return stand_in::ProcessHeap(); }
void* HeapAlloc(void* heap, DWORD flags, DWORD bytes) {
  return stand_in::HeapAllocate(heap, bytes, (flags & HeapZeroMemory) != 0);
}
BOOL HeapFree(void* heap, DWORD, void* block) { return stand_in::HeapFree(heap, block); }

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
      {"InitializeCriticalSection", Address(&stand_in::InitializeCriticalSection)},
      {"DeleteCriticalSection", Address(&stand_in::DeleteCriticalSection)},
      {"EnterCriticalSection", Address(&stand_in::EnterCriticalSection)},
      {"LeaveCriticalSection", Address(&stand_in::LeaveCriticalSection)},
      {"memchr", Address(static_cast<void* (*)(void*, int, std::size_t)>(&std::memchr))},
      {"memcmp", Address(&std::memcmp)},
      {"memcpy", Address(&std::memcpy)},
      {"memmove", Address(&std::memmove)},
      {"memset", Address(&std::memset)},
  };
  auto found = functions.find(name);
  return found == functions.end() ? nullptr : found->second;
}

int HeldTlsSlots() { return Tls::Held(); }

}  // namespace coredll
