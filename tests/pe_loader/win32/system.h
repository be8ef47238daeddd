// Stand-ins for the functions of KERNEL32.dll and msvcrt.dll that a 32-bit DLL built with
// mingw-w64 imports, for the stand-in 32-bit Windows loader on 32-bit x86 Linux: each written
// from the documented behaviour of the Windows function on what Linux has, with the Windows
// calling convention (__stdcall for KERNEL32, __cdecl for msvcrt), realigning the stack as a
// Windows callee must (a caller owes it 4 bytes), and each counting what it holds so that a test
// can see what a DLL left behind.
#ifndef TUNELEDGER_TESTS_PE_LOADER_WIN32_SYSTEM_H
#define TUNELEDGER_TESTS_PE_LOADER_WIN32_SYSTEM_H

#include <cstdint>
#include <string>
#include <vector>

namespace win32 {

// The stand-in for `function` of `dll` (KERNEL32.dll or msvcrt.dll, in any case), or null.
void* Function(const std::string& dll, const std::string& function);

// What the DLL holds now, made and not given back.
struct Holdings {
  int heap_blocks;        // HeapAlloc
  int runtime_blocks;     // calloc, realloc
  int tls_slots;          // TlsAlloc
  int critical_sections;  // InitializeCriticalSection
  int locks_held;         // critical sections entered, SRW locks acquired, the runtime's _lock taken
};
Holdings Held();

// Misuse the stand-ins saw (a block freed twice or never given, a slot not taken, a lock left
// while not held, a write to the runtime's stderr...), each once, then cleared; "" for none.
std::string TakeMisuse();

// While the heap is exhausted, HeapAlloc, calloc and realloc find no memory.
void ExhaustHeap(bool exhausted);

// The pages VirtualQuery and VirtualProtect know: those of the image mapped at `base`, with the
// protection (PROT_*) the loader gave each. No pages forgets them.
void KnowImage(std::uintptr_t base, std::vector<int> page_protections);

// Every slot Windows gives a process (TLS_MINIMUM_AVAILABLE; the expansion slots aside).
inline constexpr int TlsSlots = 64;

}  // namespace win32

#endif
