// What both stand-in loaders' hosts do with TUNELEDGER.dll, whatever the system: one load that
// holds every listed case of the kit and a few texts paged hit by hit to the reference model,
// then many cycles of load, calls from several threads and unload, after each of which the DLL
// may hold nothing of the system's. A system (CE's, 32-bit Windows') says how it loads the DLL,
// starts and ends threads, calls the DLL and counts what the DLL holds.
//
//   HOST DLL [CYCLES]                (CYCLES: 1000 unless given)
//   HOST DLL --workload FILE WALKS   (pages bench/builds_workload.txt WALKS times, prints "hits N";
//                                     bench/builds.sh counts one walk's instructions)
#ifndef TUNELEDGER_TESTS_PE_LOADER_HOST_H
#define TUNELEDGER_TESTS_PE_LOADER_HOST_H

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tests/kit/calls.h"
#include "tests/pe_loader/pe_image.h"

namespace loader {

// Counts a check and prints it when it fails.
void Check(bool ok, const std::string& what);

// What the DLL holds of the system now, each kind by name ("heap blocks", "TLS slots"...).
using Holdings = std::vector<std::pair<std::string, int>>;

// A system: the process as its loader keeps it, with the DLL while it is loaded.
class Process {
 public:
  explicit Process(const pe::System& system) : system_(system) {}
  virtual ~Process() = default;

  // Maps the DLL and attaches it as the system does; "" or what went wrong (nothing loaded).
  std::string Load(const std::string& path);
  // Detaches and unmaps it, as FreeLibrary does.
  void Unload();
  // What the system does in every thread it starts and ends, on that thread: `Entered` and
  // `Leaving` of its own, and the DLL told while it is loaded.
  void ThreadStarts();
  void ThreadEnds();
  virtual void Entered() {}
  virtual void Leaving() {}

  const pe::Image& Image() const { return image_; }
  // The three calls at `exports` as the system's callers make them.
  virtual kit::Calls CallsOf(const kit::Calls& exports) { return exports; }
  // The calls as one caller makes them, each once, for a count of the DLL's own work.
  virtual kit::Calls WorkloadCallsOf(const kit::Calls& exports) { return CallsOf(exports); }
  virtual Holdings Held() const = 0;
  // Misuse of the stand-ins seen since the last time, each once; "" for none.
  virtual std::string TakeMisuse() = 0;
  virtual int HeapBlocks() const = 0;
  // Checks of the system's own, in the first load, with the calls as its callers make them.
  virtual void CheckFirstLoad(const kit::Calls&) {}
  // Figures of the system's own to print at the end.
  virtual void Report() {}

 protected:
  // The entry point and whatever the system calls beside it, under the loader lock; what it does
  // once the image is mapped (false: the load fails) and before it is unmapped.
  virtual bool Notify(pe::Reason reason) { return image_.CallEntry(reason); }
  virtual bool Mapped() { return true; }
  virtual void Unmapping() {}
  pe::Image image_;

 private:
  const pe::System& system_;
  std::mutex loader_lock_;
  bool loaded_ = false;
};

// Runs the host with `process`; the process's exit status.
int Main(int argc, char** argv, Process& process);

}  // namespace loader

#endif
