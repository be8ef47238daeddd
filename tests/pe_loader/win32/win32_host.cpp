// The 32-bit TUNELEDGER.dll, run on 32-bit x86 Linux by the stand-in Windows loader under
// qemu-i386 (on any x86-64 kernel), as a 32-bit Windows application would use it
// (tests/pe_loader/host.h says what it checks).
//
//   tuneledger_win32_loader DLL [CYCLES]          (CYCLES: 1000 unless given)
//   tuneledger_win32_loader DLL --workload FILE WALKS
//
// The loader takes an I386 image of the Windows GUI or console subsystem, applies its HIGHLOW
// relocations and binds its imports of KERNEL32.dll and msvcrt.dll (system.h). Each thread gets a
// thread environment block at %fs (thread_block.h) with a block of the image's static
// thread-local storage; the image's TLS callbacks, then its entry point (mingw's runtime, in
// front of DllMain), are called for each process and thread attach and detach, as Windows calls
// them. Every call of the three functions is made at each stack skew (tests/kit/skewed_call.h), and each
// answer must be the same at all four. Beyond the shared checks: a first call of each function
// while the heap is exhausted must answer null, and the next call rightly.
#include <pthread.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <strings.h>
#include <thread>

#include "tests/kit/reference_model.h"
#include "tests/kit/skewed_call.h"
#include "tests/pe_loader/host.h"
#include "tests/pe_loader/win32/system.h"
#include "tests/pe_loader/win32/thread_block.h"

namespace {

const pe::System Win32 = {
    0x14C, "I386 (0x14C), which 32-bit Windows loads", {2 /* GUI */, 3 /* console */}, {}, false, &win32::Function,
};

// The functions the skewed calls go to (those of the DLL loaded now), and what the calls saw.
kit::Calls exports;
std::atomic<long> calls_made{0};
std::atomic<long> stack_moved{0};
std::atomic<long> registers_lost{0};
std::atomic<long> answers_differing{0};
// Where a fault is told: the DLL mapped now, and the skew of the calling thread's call.
std::atomic<std::uintptr_t> image_base{0};
std::atomic<std::uint32_t> image_bytes{0};
thread_local int skew_now = -1;

// A fault ends the run, saying where in the DLL it was and at which skew the call was made.
void ReportFault(int signal, siginfo_t* info, void* context) {
  const auto* machine = static_cast<const ucontext_t*>(context);
  const std::uintptr_t at = static_cast<std::uintptr_t>(machine->uc_mcontext.gregs[REG_EIP]);
  char text[200];
  int length;
  if (at - image_base < image_bytes) {
    length = std::snprintf(text, sizeof text, "FAILED: signal %d at RVA 0x%lx of the DLL (address %p), in a call at "
                           "stack skew %d\n", signal, static_cast<unsigned long>(at - image_base), info->si_addr, skew_now);
  } else {
    length = std::snprintf(text, sizeof text, "FAILED: signal %d at 0x%lx, outside the DLL (address %p)\n", signal,
                           static_cast<unsigned long>(at), info->si_addr);
  }
  std::fflush(stdout);
  if (write(STDOUT_FILENO, text, static_cast<std::size_t>(length)) < 0) _exit(3);
  _exit(3);
}

void ReportFaults() {
  struct sigaction action {};
  action.sa_sigaction = &ReportFault;
  action.sa_flags = SA_SIGINFO;
  for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) sigaction(signal, &action, nullptr);
}

std::uint32_t Argument(const tuneledger_char* text) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(text));
}

std::u16string Text(std::uint32_t answer) {
  if (answer == 0) return u"(null)";
  return kit::Read(reinterpret_cast<const tuneledger_char*>(static_cast<std::uintptr_t>(answer)));
}

// The skews each call is made at: all four for the checks, 4 alone (a caller that keeps 4) for
// a count of the DLL's work.
const int SkewFour[] = {4};
const int* skews_begin = std::begin(kit::Skews);
const int* skews_end = std::end(kit::Skews);

// The call at each skew in use; the last one's answer, which every other skew's must equal.
template <typename Function>
const tuneledger_char* AtSkews(Function function, std::initializer_list<std::uint32_t> arguments) {
  std::u16string first;
  kit::SkewedCall result{};
  for (const int* skew = skews_begin; skew != skews_end; ++skew) {
    skew_now = *skew;
    kit::CallSkewed(reinterpret_cast<const void*>(function), arguments.begin(), static_cast<int>(arguments.size()),
                    *skew, &result);
    ++calls_made;
    if (result.stack_left != 0) ++stack_moved;
    if (!result.kept) ++registers_lost;
    if (skews_end - skews_begin == 1) break;
    if (skew == skews_begin) {
      first = Text(result.answer);
    } else if (Text(result.answer) != first) {
      ++answers_differing;
    }
  }
  return reinterpret_cast<const tuneledger_char*>(static_cast<std::uintptr_t>(result.answer));
}

const tuneledger_char* SkewedLookup(std::int32_t index) {
  return AtSkews(exports.lookup, {static_cast<std::uint32_t>(index)});
}
const tuneledger_char* SkewedTextSearch(const tuneledger_char* text, std::int32_t start) {
  return AtSkews(exports.text_search, {Argument(text), static_cast<std::uint32_t>(start)});
}
const tuneledger_char* SkewedTermFilter(const tuneledger_char* filter, std::int32_t start) {
  return AtSkews(exports.term_filter, {Argument(filter), static_cast<std::uint32_t>(start)});
}

using TlsCallback = void(PE_WINAPI*)(void* instance, std::uint32_t reason, void* reserved);

class Win32Process final : public loader::Process {
 public:
  Win32Process() : Process(Win32) {}

  kit::Calls CallsOf(const kit::Calls& found) override {
    exports = found;
    skews_begin = std::begin(kit::Skews);
    skews_end = std::end(kit::Skews);
    return {&SkewedLookup, &SkewedTextSearch, &SkewedTermFilter};
  }
  kit::Calls WorkloadCallsOf(const kit::Calls& found) override {
    const kit::Calls calls = CallsOf(found);
    skews_begin = std::begin(SkewFour);
    skews_end = std::end(SkewFour);
    return calls;
  }

  loader::Holdings Held() const override {
    const win32::Holdings held = win32::Held();
    return {{"heap block", held.heap_blocks},
            {"runtime block", held.runtime_blocks},
            {"TLS slot", held.tls_slots},
            {"critical section", held.critical_sections},
            {"lock", held.locks_held},
            {"static TLS block", tls_blocks_}};
  }
  std::string TakeMisuse() override { return win32::TakeMisuse(); }
  int HeapBlocks() const override { return win32::Held().heap_blocks; }

  void Entered() override {
    const std::string problem = win32::EnterThread();
    loader::Check(problem.empty(), "a thread's TEB: " + problem);
    ++threads_;
  }
  void Leaving() override { win32::LeaveThread(); }

  // A first call of each function on a thread of its own while the heap is exhausted: no texts
  // for the thread, so the answer is null; the next call finds memory and answers.
  void CheckFirstLoad(const kit::Calls& calls) override {
    const char16_t* const texts[] = {nullptr, u"(X124)", u"love;(x;"};
    for (kit::Operation operation : kit::Operations) {
      const char16_t* text = texts[static_cast<int>(operation)];
      const std::int32_t number = operation == kit::Operation::Lookup ? 4 : 0;
      bool null_first = false;
      std::u16string next;
      OnThreadOfItsOwn([&] {
        win32::ExhaustHeap(true);
        null_first = kit::Call(calls, operation, text, number) == nullptr;
        win32::ExhaustHeap(false);
        next = kit::Answer(calls, operation, text, number);
      });
      const std::string what = std::string(kit::NameOf(operation)) + " with the heap exhausted";
      Check(null_first, what + ": the first call answers null");
      Check(next == reference::Answer(operation, text, number), what + ": the next call answers rightly");
    }
    std::printf("heap exhausted at a thread's first call: each function answered null, then rightly\n");
  }

  void Report() override {
    std::printf("calls: %ld, each function's at stack skews 4, 8, 12 and 0 (%ld calls a skew) on %ld threads\n",
                calls_made.load(), calls_made.load() / 4, threads_.load() + 1);
    std::printf("after every call: stack pointer moved %ld times, EBX/ESI/EDI lost %ld times, answers differing "
                "between skews %ld times\n",
                stack_moved.load(), registers_lost.load(), answers_differing.load());
    Check(calls_made > 0, "calls were made at every skew");
    Check(stack_moved == 0, "every call took its arguments off the stack");
    Check(registers_lost == 0, "every call kept EBX, ESI and EDI");
    Check(answers_differing == 0, "every call answered alike at every skew");
  }

 protected:
  bool Mapped() override {
    image_base = image_.Base();
    image_bytes = image_.Size();
    win32::KnowImage(image_.Base(), image_.PageProtections());
    has_tls_ = image_.Tls(tls_);
    if (!has_tls_) return true;
    tls_index_ = win32::TakeTlsIndex();
    if (tls_index_ < 0) return false;
    *tls_.index = static_cast<std::uint32_t>(tls_index_);
    return true;
  }

  void Unmapping() override {
    if (has_tls_) {
      win32::ForEveryThreadsTls(tls_index_, [this](void*& block) { FreeTls(block); });
      win32::GiveTlsIndex(tls_index_);
    }
    has_tls_ = false;
    win32::KnowImage(0, {});
  }

  // Windows gives a thread its block of static TLS before the TLS callbacks and the entry point
  // hear of the thread, and takes it after; the callbacks come first both ways.
  bool Notify(pe::Reason reason) override {
    if (has_tls_ && reason == pe::ProcessAttach) {
      win32::ForEveryThreadsTls(tls_index_, [this](void*& block) { block = NewTls(); });
    }
    if (has_tls_ && reason == pe::ThreadAttach) win32::ThreadTls(tls_index_) = NewTls();
    if (has_tls_) {
      for (void* callback : tls_.callbacks) reinterpret_cast<TlsCallback>(callback)(reinterpret_cast<void*>(image_.Base()), reason, nullptr);
    }
    const bool attached = image_.CallEntry(reason);
    if (has_tls_ && reason == pe::ThreadDetach) FreeTls(win32::ThreadTls(tls_index_));
    return attached;
  }

 private:
  void* NewTls() {
    void* block = std::calloc(1, tls_.template_bytes + tls_.zero_fill + 1);
    std::memcpy(block, tls_.template_start, tls_.template_bytes);
    ++tls_blocks_;
    return block;
  }
  void FreeTls(void*& block) {
    if (block == nullptr) return;
    std::free(block);
    block = nullptr;
    --tls_blocks_;
  }

  void OnThreadOfItsOwn(const std::function<void()>& body) {
    std::thread thread([&] {
      ThreadStarts();
      body();
      ThreadEnds();
    });
    thread.join();
  }

  static void Check(bool ok, const std::string& what) { loader::Check(ok, what); }

  pe::TlsDirectory tls_;
  bool has_tls_ = false;
  int tls_index_ = -1;
  std::atomic<int> tls_blocks_{0};
  std::atomic<long> threads_{0};
};

}  // namespace

int main(int argc, char** argv) {
  ReportFaults();
  const std::string problem = win32::EnterThread();
  if (!problem.empty()) {
    std::fprintf(stderr, "this thread's TEB: %s\n", problem.c_str());
    return 1;
  }
  Win32Process process;
  const int status = loader::Main(argc, argv, process);
  win32::LeaveThread();
  return status;
}
