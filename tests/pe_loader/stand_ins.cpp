#include "tests/pe_loader/stand_ins.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace stand_in {
namespace {

std::mutex state_lock;  // guards everything below
std::string misuse;
std::atomic<bool> heap_exhausted{false};
int process_heap;
std::set<void*> heap_blocks;

struct Section {
  std::recursive_mutex mutex;
  std::atomic<int> depth{0};
};
std::map<void*, Section*> sections;  // by the caller's CRITICAL_SECTION
std::atomic<int> entered{0};

void MisuseLocked(const std::string& what) {
  if (misuse.find(what) == std::string::npos) misuse += (misuse.empty() ? "" : "; ") + what;
}

Section* Find(void* critical_section, const char* call) {
  std::lock_guard<std::mutex> hold(state_lock);
  auto found = sections.find(critical_section);
  if (found != sections.end()) return found->second;
  MisuseLocked(std::string(call) + " on a critical section never initialized, or deleted");
  return nullptr;
}

}  // namespace

void Misuse(const std::string& what) {
  std::lock_guard<std::mutex> hold(state_lock);
  MisuseLocked(what);
}

std::string TakeMisuse() {
  std::lock_guard<std::mutex> hold(state_lock);
  std::string taken;
  taken.swap(misuse);
  return taken;
}

std::mutex& TlsLock() {
  static std::mutex lock;
  return lock;
}

void* ProcessHeap() { return &process_heap; }

void* HeapAllocate(void* heap, std::size_t bytes, bool zeroed, const char* call) {
  if (heap != &process_heap) {
    Misuse(std::string(call) + " on a heap that is not the process heap");
    return nullptr;
  }
  if (heap_exhausted) return nullptr;
  void* block = zeroed ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  if (block == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(state_lock);
  heap_blocks.insert(block);
  return block;
}

bool HeapFree(void* heap, void* block, const char* call) {
  std::lock_guard<std::mutex> hold(state_lock);
  if (heap != &process_heap) {
    MisuseLocked(std::string(call) + " on a heap that is not the process heap");
    return false;
  }
  if (heap_blocks.erase(block) == 0) {
    MisuseLocked(std::string(call) + " of a block the heap did not give out, or freed already");
    return false;
  }
  std::free(block);
  return true;
}

void ExhaustHeap(bool exhausted) { heap_exhausted = exhausted; }
bool HeapExhausted() { return heap_exhausted; }

int HeldHeapBlocks() {
  std::lock_guard<std::mutex> hold(state_lock);
  return static_cast<int>(heap_blocks.size());
}

void InitializeCriticalSection(void* critical_section) {
  std::lock_guard<std::mutex> hold(state_lock);
  if (sections.count(critical_section)) MisuseLocked("InitializeCriticalSection twice without DeleteCriticalSection");
  Section* section = new Section;
  sections[critical_section] = section;
  std::memcpy(critical_section, &section, sizeof section);
}

void DeleteCriticalSection(void* critical_section) {
  Section* section = Find(critical_section, "DeleteCriticalSection");
  if (section == nullptr) return;
  std::lock_guard<std::mutex> hold(state_lock);
  if (section->depth != 0) MisuseLocked("DeleteCriticalSection while it is held");
  sections.erase(critical_section);
  delete section;
}

void EnterCriticalSection(void* critical_section) {
  if (Section* section = Find(critical_section, "EnterCriticalSection")) {
    section->mutex.lock();
    ++section->depth;
    ++entered;
  }
}

void LeaveCriticalSection(void* critical_section) {
  if (Section* section = Find(critical_section, "LeaveCriticalSection")) {
    if (section->depth == 0) {
      Misuse("LeaveCriticalSection of one not held");
      return;
    }
    --section->depth;
    --entered;
    section->mutex.unlock();
  }
}

int HeldCriticalSections() {
  std::lock_guard<std::mutex> hold(state_lock);
  return static_cast<int>(sections.size());
}

int EnteredCriticalSections() { return entered; }

}  // namespace stand_in
