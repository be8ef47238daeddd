// The stand-ins, from the documentation of each Windows function:
//
// KERNEL32.dll (__stdcall)
//   TlsAlloc          the lowest free slot of the process's 64, or TLS_OUT_OF_INDEXES; a new slot
//                     reads null on every thread
//   TlsGetValue       the calling thread's value of a slot taken (null where never set), and the
//                     last error ERROR_SUCCESS, so that a null value is told from a failure
//   TlsSetValue, TlsFree   FALSE for a slot not taken
//   GetProcessHeap, HeapAlloc (HEAP_ZERO_MEMORY: zeroed; null when there is no memory),
//   HeapFree          FALSE for a block the heap never gave, or gave back already
//   InitializeCriticalSection, EnterCriticalSection (the owner may enter again),
//   LeaveCriticalSection, DeleteCriticalSection (on one not held)
//   AcquireSRWLockExclusive, ReleaseSRWLockExclusive   a lock of one pointer, zero when free
//   GetModuleHandleA  null: this process's own module; any other name: not loaded (null,
//                     ERROR_MOD_NOT_FOUND). LoadLibraryA: no other DLL here (null,
//                     ERROR_MOD_NOT_FOUND). GetProcAddress: null (ERROR_PROC_NOT_FOUND).
//                     FreeLibrary: FALSE, as no module was given out
//   VirtualQuery, VirtualProtect   the pages of the image the loader mapped
//   GetLastError, Sleep
//
// msvcrt.dll (__cdecl)
//   _initterm         calls each non-null function of a table
//   _lock, _unlock    the runtime's numbered locks, as critical sections
//   calloc, realloc, free   the runtime's heap, each block remembered until it is freed
//   _amsg_exit, abort the process ends, saying why
//   _iob, fwrite, vfprintf   the runtime's streams: anything written to them is shown and is a
//                     misuse (the runtime writes only to report a fault)
//   memcpy, memmove, memset, strlen, strncmp   as the C library has them
#include "tests/pe_loader/win32/system.h"

#include "tests/pe_loader/stand_ins.h"

#include <sched.h>
#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

// Every stand-in realigns the stack on entry: a Windows caller keeps only 4-byte alignment.
#define KERNEL32_API __attribute__((stdcall, force_align_arg_pointer))
#define MSVCRT_API __attribute__((cdecl, force_align_arg_pointer))

namespace win32 {
namespace {

using BOOL = int;
using DWORD = std::uint32_t;
constexpr DWORD HeapZeroMemory = 0x00000008;
constexpr DWORD ErrorSuccess = 0, ErrorInvalidParameter = 87, ErrorModNotFound = 126, ErrorProcNotFound = 127;

using Tls = stand_in::TlsTable<TlsSlots>;

thread_local DWORD last_error = 0;
std::atomic<int> locks_held{0};

// --- TLS, the process heap and critical sections: the shared stand-ins, called as KERNEL32's.
KERNEL32_API DWORD TlsAlloc() { return Tls::Alloc(); }

KERNEL32_API BOOL TlsFree(DWORD slot) {
  if (Tls::Free(slot)) return 1;
  last_error = ErrorInvalidParameter;
  return 0;
}

KERNEL32_API void* TlsGetValue(DWORD slot) {
  bool taken = true;
  void* value = Tls::Get(slot, &taken);
  last_error = taken ? ErrorSuccess : ErrorInvalidParameter;
  return value;
}

KERNEL32_API BOOL TlsSetValue(DWORD slot, void* value) {
  if (Tls::Set(slot, value)) return 1;
  last_error = ErrorInvalidParameter;
  return 0;
}

KERNEL32_API void* GetProcessHeap() { return stand_in::ProcessHeap(); }

KERNEL32_API void* HeapAlloc(void* heap, DWORD flags, DWORD bytes) {
  return stand_in::HeapAllocate(heap, bytes, (flags & HeapZeroMemory) != 0);
}

KERNEL32_API BOOL HeapFree(void* heap, DWORD, void* block) { return stand_in::HeapFree(heap, block); }

KERNEL32_API void InitializeCriticalSection(void* section) { stand_in::InitializeCriticalSection(section); }
KERNEL32_API void DeleteCriticalSection(void* section) { stand_in::DeleteCriticalSection(section); }
KERNEL32_API void EnterCriticalSection(void* section) { stand_in::EnterCriticalSection(section); }
KERNEL32_API void LeaveCriticalSection(void* section) { stand_in::LeaveCriticalSection(section); }

// --- The runtime's heap: blocks from malloc, each remembered until freed, as the process heap's.
std::mutex runtime_lock;  // guards runtime_blocks
std::set<void*> runtime_blocks;

MSVCRT_API void* RuntimeCalloc(std::size_t count, std::size_t bytes) {
  if (stand_in::HeapExhausted()) return nullptr;
  void* block = std::calloc(count ? count : 1, bytes ? bytes : 1);
  if (block == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(runtime_lock);
  runtime_blocks.insert(block);
  return block;
}

MSVCRT_API void RuntimeFree(void* block) {
  if (block == nullptr) return;
  std::lock_guard<std::mutex> hold(runtime_lock);
  if (runtime_blocks.erase(block) == 0) {
    stand_in::Misuse("free of a block the runtime did not give out, or freed already");
    return;
  }
  std::free(block);
}

// realloc(null, n) is malloc; realloc(block, 0) frees the block and answers null.
MSVCRT_API void* RuntimeRealloc(void* block, std::size_t bytes) {
  if (block != nullptr && bytes == 0) {
    RuntimeFree(block);
    return nullptr;
  }
  if (stand_in::HeapExhausted()) return nullptr;
  std::lock_guard<std::mutex> hold(runtime_lock);
  if (block != nullptr && runtime_blocks.count(block) == 0) {
    stand_in::Misuse("realloc of a block the runtime did not give out, or freed already");
    return nullptr;
  }
  void* moved = std::realloc(block, bytes);
  if (moved == nullptr) return nullptr;
  runtime_blocks.erase(block);
  runtime_blocks.insert(moved);
  return moved;
}

// --- Slim reader/writer locks, taken exclusively: the lock's word holds its owner, 0 when free.
std::uintptr_t ThisThread() {
  static thread_local char mark;
  return reinterpret_cast<std::uintptr_t>(&mark);
}

KERNEL32_API void AcquireSRWLockExclusive(std::uintptr_t* lock) {
  const std::uintptr_t self = ThisThread();
  if (__atomic_load_n(lock, __ATOMIC_RELAXED) == self) stand_in::Misuse("AcquireSRWLockExclusive by its owner");
  for (std::uintptr_t free = 0; !__atomic_compare_exchange_n(lock, &free, self, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED);
       free = 0) {
    sched_yield();
  }
  ++locks_held;
}

KERNEL32_API void ReleaseSRWLockExclusive(std::uintptr_t* lock) {
  if (__atomic_load_n(lock, __ATOMIC_RELAXED) != ThisThread()) {
    stand_in::Misuse("ReleaseSRWLockExclusive of a lock this thread does not hold");
    return;
  }
  --locks_held;
  __atomic_store_n(lock, 0, __ATOMIC_RELEASE);
}

// --- The runtime's numbered locks (msvcrt has 36 of them).
constexpr int RuntimeLocks = 36;
std::recursive_mutex runtime_locks[RuntimeLocks];
thread_local int runtime_depth[RuntimeLocks];

MSVCRT_API void RuntimeLock(int which) {
  if (which < 0 || which >= RuntimeLocks) {
    stand_in::Misuse("_lock of lock " + std::to_string(which) + ", which msvcrt does not have");
    return;
  }
  runtime_locks[which].lock();
  ++runtime_depth[which];
  ++locks_held;
}

MSVCRT_API void RuntimeUnlock(int which) {
  if (which < 0 || which >= RuntimeLocks || runtime_depth[which] == 0) {
    stand_in::Misuse("_unlock of lock " + std::to_string(which) + ", which this thread does not hold");
    return;
  }
  --runtime_depth[which];
  --locks_held;
  runtime_locks[which].unlock();
}

// --- Modules: this process's own, and no other.
int this_module;

KERNEL32_API void* GetModuleHandleA(const char* name) {
  if (name == nullptr) return &this_module;
  last_error = ErrorModNotFound;
  return nullptr;
}

KERNEL32_API void* LoadLibraryA(const char*) {
  last_error = ErrorModNotFound;
  return nullptr;
}

KERNEL32_API void* GetProcAddress(void*, const char*) {
  last_error = ErrorProcNotFound;
  return nullptr;
}

KERNEL32_API BOOL FreeLibrary(void*) {
  stand_in::Misuse("FreeLibrary of a module never loaded");
  last_error = ErrorModNotFound;
  return 0;
}

KERNEL32_API DWORD GetLastError() { return last_error; }

KERNEL32_API void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
  } else {
    usleep(milliseconds * 1000);
  }
}

// --- The image's pages, as VirtualQuery describes them (MEMORY_BASIC_INFORMATION, 28 bytes).
constexpr std::uintptr_t PageSize = 4096;
std::mutex pages_lock;  // guards the image's pages
std::uintptr_t image_base = 0;
std::vector<int> image_pages;

DWORD WindowsProtection(int protection) {
  const bool reads = protection & PROT_READ, writes = protection & PROT_WRITE, executes = protection & PROT_EXEC;
  if (executes) return writes ? 0x40 : reads ? 0x20 : 0x10;  // PAGE_EXECUTE_READWRITE, _READ, PAGE_EXECUTE
  return writes ? 0x04 : reads ? 0x02 : 0x01;                 // PAGE_READWRITE, PAGE_READONLY, PAGE_NOACCESS
}

int LinuxProtection(DWORD protection) {
  switch (protection & 0xFF) {
    case 0x01: return PROT_NONE;
    case 0x02: return PROT_READ;
    case 0x04: case 0x08: return PROT_READ | PROT_WRITE;
    case 0x10: return PROT_EXEC;
    case 0x20: return PROT_READ | PROT_EXEC;
    case 0x40: case 0x80: return PROT_READ | PROT_WRITE | PROT_EXEC;
    default: return -1;
  }
}

// The image's page holding `address`, or -1.
long ImagePage(const void* address) {
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(address);
  if (at < image_base || (at - image_base) / PageSize >= image_pages.size()) return -1;
  return static_cast<long>((at - image_base) / PageSize);
}

struct MemoryInformation {
  void* base;
  void* allocation_base;
  DWORD allocation_protection;
  DWORD region_bytes;
  DWORD state;
  DWORD protection;
  DWORD type;
};

// One page a region: enough for a caller that walks the pages it asks about.
KERNEL32_API DWORD VirtualQuery(const void* address, MemoryInformation* information, DWORD bytes) {
  std::lock_guard<std::mutex> hold(pages_lock);
  const long page = ImagePage(address);
  if (page < 0 || bytes < sizeof(MemoryInformation)) {
    stand_in::Misuse("VirtualQuery outside the image");
    last_error = ErrorInvalidParameter;
    return 0;
  }
  *information = {reinterpret_cast<void*>(image_base + static_cast<std::uintptr_t>(page) * PageSize),
                  reinterpret_cast<void*>(image_base), 0x80 /* PAGE_EXECUTE_WRITECOPY */, PageSize,
                  0x1000 /* MEM_COMMIT */, WindowsProtection(image_pages[static_cast<std::size_t>(page)]),
                  0x1000000 /* MEM_IMAGE */};
  return sizeof(MemoryInformation);
}

KERNEL32_API BOOL VirtualProtect(void* address, DWORD bytes, DWORD protection, DWORD* old_protection) {
  std::lock_guard<std::mutex> hold(pages_lock);
  const long first = ImagePage(address);
  const long last = ImagePage(static_cast<char*>(address) + (bytes ? bytes - 1 : 0));
  const int wanted = LinuxProtection(protection);
  if (first < 0 || last < 0 || wanted < 0 || old_protection == nullptr) {
    stand_in::Misuse("VirtualProtect outside the image or with a protection it does not have");
    last_error = ErrorInvalidParameter;
    return 0;
  }
  *old_protection = WindowsProtection(image_pages[static_cast<std::size_t>(first)]);
  void* start = reinterpret_cast<void*>(image_base + static_cast<std::uintptr_t>(first) * PageSize);
  if (mprotect(start, static_cast<std::size_t>(last - first + 1) * PageSize, wanted) != 0) return 0;
  for (long page = first; page <= last; ++page) image_pages[static_cast<std::size_t>(page)] = wanted;
  return 1;
}

// --- The runtime's start and end.
using Initializer = void (*)();
MSVCRT_API void InitTerm(Initializer* first, Initializer* end) {
  for (Initializer* at = first; at < end; ++at) {
    if (*at != nullptr) (*at)();
  }
}

[[noreturn]] MSVCRT_API void RuntimeExit(int code) {
  std::fprintf(stderr, "the DLL's runtime stopped the process (_amsg_exit %d)\n", code);
  std::_Exit(255);
}

[[noreturn]] MSVCRT_API void Abort() {
  std::fprintf(stderr, "the DLL called abort\n");
  std::_Exit(3);
}

// msvcrt's FILE is 32 bytes; _iob holds stdin, stdout and stderr first.
struct RuntimeFile {
  char bytes[32];
};
RuntimeFile iob[20];

MSVCRT_API std::size_t RuntimeWrite(const void* data, std::size_t size, std::size_t count, RuntimeFile* file) {
  stand_in::Misuse("a write to the runtime's stream " + std::to_string(file - iob));
  return std::fwrite(data, size, count, stderr);
}

MSVCRT_API int RuntimePrint(RuntimeFile* file, const char* format, va_list arguments) {
  stand_in::Misuse("a write to the runtime's stream " + std::to_string(file - iob));
  return std::vfprintf(stderr, format, arguments);
}

template <typename Function>
void* Address(Function* function) {
  return reinterpret_cast<void*>(function);
}

}  // namespace

void* Function(const std::string& dll, const std::string& function) {
  static const std::map<std::string, void*> kernel32 = {
      {"AcquireSRWLockExclusive", Address(&AcquireSRWLockExclusive)},
      {"DeleteCriticalSection", Address(&DeleteCriticalSection)},
      {"EnterCriticalSection", Address(&EnterCriticalSection)},
      {"FreeLibrary", Address(&FreeLibrary)},
      {"GetLastError", Address(&GetLastError)},
      {"GetModuleHandleA", Address(&GetModuleHandleA)},
      {"GetProcAddress", Address(&GetProcAddress)},
      {"GetProcessHeap", Address(&GetProcessHeap)},
      {"HeapAlloc", Address(&HeapAlloc)},
      {"HeapFree", Address(&HeapFree)},
      {"InitializeCriticalSection", Address(&InitializeCriticalSection)},
      {"LeaveCriticalSection", Address(&LeaveCriticalSection)},
      {"LoadLibraryA", Address(&LoadLibraryA)},
      {"ReleaseSRWLockExclusive", Address(&ReleaseSRWLockExclusive)},
      {"Sleep", Address(&Sleep)},
      {"TlsAlloc", Address(&TlsAlloc)},
      {"TlsFree", Address(&TlsFree)},
      {"TlsGetValue", Address(&TlsGetValue)},
      {"TlsSetValue", Address(&TlsSetValue)},
      {"VirtualProtect", Address(&VirtualProtect)},
      {"VirtualQuery", Address(&VirtualQuery)},
  };
  static const std::map<std::string, void*> msvcrt = {
      {"_amsg_exit", Address(&RuntimeExit)},
      {"_initterm", Address(&InitTerm)},
      {"_iob", static_cast<void*>(iob)},
      {"_lock", Address(&RuntimeLock)},
      {"_unlock", Address(&RuntimeUnlock)},
      {"abort", Address(&Abort)},
      {"calloc", Address(&RuntimeCalloc)},
      {"free", Address(&RuntimeFree)},
      {"fwrite", Address(&RuntimeWrite)},
      {"memcpy", Address(&std::memcpy)},
      {"memmove", Address(&std::memmove)},
      {"memset", Address(&std::memset)},
      {"realloc", Address(&RuntimeRealloc)},
      {"strlen", Address(&std::strlen)},
      {"strncmp", Address(&std::strncmp)},
      {"vfprintf", Address(&RuntimePrint)},
  };
  const std::map<std::string, void*>* table = strcasecmp(dll.c_str(), "KERNEL32.dll") == 0 ? &kernel32
                                              : strcasecmp(dll.c_str(), "msvcrt.dll") == 0   ? &msvcrt
                                                                                              : nullptr;
  if (table == nullptr) return nullptr;
  auto found = table->find(function);
  return found == table->end() ? nullptr : found->second;
}

Holdings Held() {
  std::lock_guard<std::mutex> hold(runtime_lock);
  return {stand_in::HeldHeapBlocks(), static_cast<int>(runtime_blocks.size()), Tls::Held(),
          stand_in::HeldCriticalSections(), stand_in::EnteredCriticalSections() + locks_held.load()};
}

std::string TakeMisuse() { return stand_in::TakeMisuse(); }

void ExhaustHeap(bool exhausted) { stand_in::ExhaustHeap(exhausted); }

void KnowImage(std::uintptr_t base, std::vector<int> page_protections) {
  std::lock_guard<std::mutex> hold(pages_lock);
  image_base = base;
  image_pages = std::move(page_protections);
}

}  // namespace win32
