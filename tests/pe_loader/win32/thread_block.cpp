#include "tests/pe_loader/win32/thread_block.h"

#include <asm/ldt.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

namespace win32 {
namespace {

constexpr int LdtEntries = 8192;
constexpr int WriteLdt = 1;

struct ThreadBlock {
  std::uint32_t teb[1024];  // the TEB itself, 4 KiB, read through %fs
  void* tls[TlsIndexes];    // the array at TEB 0x2C
  int ldt_entry;
};

// A process environment block for TEB 0x30: nothing in it is set.
std::uint32_t peb[1024];

std::mutex blocks_lock;  // guards everything below
std::set<ThreadBlock*> blocks;
bool ldt_entry_taken[LdtEntries];
bool tls_index_taken[TlsIndexes];
thread_local ThreadBlock* current = nullptr;

std::uint32_t Address(const void* pointer) { return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pointer)); }

bool WriteDescriptor(int entry, const void* base, unsigned limit, bool present) {
  user_desc descriptor{};
  descriptor.entry_number = static_cast<unsigned>(entry);
  descriptor.base_addr = Address(base);
  descriptor.limit = limit;
  descriptor.seg_32bit = 1;
  descriptor.read_exec_only = present ? 0 : 1;
  descriptor.seg_not_present = present ? 0 : 1;
  descriptor.useable = 1;
  return syscall(SYS_modify_ldt, WriteLdt, &descriptor, sizeof descriptor) == 0;
}

void LoadFs(std::uint16_t selector) { asm volatile("movw %w0, %%fs" : : "r"(selector) : "memory"); }

std::uint32_t ReadFsSelf() {
  std::uint32_t self;
  asm volatile("movl %%fs:0x18, %0" : "=r"(self));
  return self;
}

}  // namespace

std::string EnterThread() {
  ThreadBlock* block = new ThreadBlock{};
  pthread_attr_t attributes;
  void* stack = nullptr;
  std::size_t stack_bytes = 0;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstack(&attributes, &stack, &stack_bytes);
    pthread_attr_destroy(&attributes);
  }
  block->teb[0x00 / 4] = 0xFFFFFFFF;                               // no exception handler
  block->teb[0x04 / 4] = Address(static_cast<char*>(stack) + stack_bytes);  // stack base (its top)
  block->teb[0x08 / 4] = Address(stack);                           // stack limit
  block->teb[0x18 / 4] = Address(block->teb);                      // the TEB itself
  block->teb[0x20 / 4] = static_cast<std::uint32_t>(getpid());     // client id: process, thread
  block->teb[0x24 / 4] = static_cast<std::uint32_t>(syscall(SYS_gettid));
  block->teb[0x2C / 4] = Address(block->tls);
  block->teb[0x30 / 4] = Address(peb);
  {
    std::lock_guard<std::mutex> hold(blocks_lock);
    block->ldt_entry = -1;
    for (int entry = 0; entry < LdtEntries && block->ldt_entry < 0; ++entry) {
      if (!ldt_entry_taken[entry]) block->ldt_entry = entry;
    }
    if (block->ldt_entry < 0) {
      delete block;
      return "no free entry in the local descriptor table";
    }
    ldt_entry_taken[block->ldt_entry] = true;
    if (!WriteDescriptor(block->ldt_entry, block->teb, sizeof block->teb - 1, true)) {
      ldt_entry_taken[block->ldt_entry] = false;
      delete block;
      return std::string("modify_ldt: ") + std::strerror(errno);
    }
    blocks.insert(block);
  }
  LoadFs(static_cast<std::uint16_t>(block->ldt_entry << 3 | 7));  // the LDT, privilege 3
  current = block;
  if (ReadFsSelf() != Address(block->teb)) return "%fs:0x18 is not the thread's TEB";
  return "";
}

void LeaveThread() {
  ThreadBlock* block = current;
  if (block == nullptr) return;
  LoadFs(0);
  current = nullptr;
  std::lock_guard<std::mutex> hold(blocks_lock);
  WriteDescriptor(block->ldt_entry, nullptr, 0, false);
  ldt_entry_taken[block->ldt_entry] = false;
  blocks.erase(block);
  delete block;
}

void*& ThreadTls(int index) { return current->tls[index]; }

void ForEveryThreadsTls(int index, const std::function<void(void*& block)>& visit) {
  std::lock_guard<std::mutex> hold(blocks_lock);
  for (ThreadBlock* block : blocks) visit(block->tls[index]);
}

int TakeTlsIndex() {
  std::lock_guard<std::mutex> hold(blocks_lock);
  for (int index = 0; index < TlsIndexes; ++index) {
    if (tls_index_taken[index]) continue;
    tls_index_taken[index] = true;
    return index;
  }
  return -1;
}

void GiveTlsIndex(int index) {
  std::lock_guard<std::mutex> hold(blocks_lock);
  tls_index_taken[index] = false;
}

}  // namespace win32
