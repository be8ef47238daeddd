// TUNELEDGER.dll for Windows CE, run on ARM Linux by the stand-in CE loader under qemu-arm, as a
// CE application would use it (tests/pe_loader/host.h says what it checks).
//
//   tuneledger_wince_loader DLL [CYCLES]          (CYCLES: 1000 unless given)
//   tuneledger_wince_loader DLL --workload FILE WALKS
//
// CE's loader takes a THUMB image of the Windows CE GUI subsystem, applies HIGHLOW and
// THUMB_MOV32 relocations, binds imports of COREDLL.dll (coredll.h) and calls DllMain itself,
// the DLL's entry point, for each process and thread attach and detach.
#include <strings.h>

#include "tests/pe_loader/host.h"
#include "tests/pe_loader/stand_ins.h"
#include "tests/pe_loader/wince/coredll.h"

namespace {

void* Bind(const std::string& dll, const std::string& function) {
  return strcasecmp(dll.c_str(), "COREDLL.dll") == 0 ? coredll::Function(function) : nullptr;
}

const pe::System WindowsCe = {
    0x1C2, "THUMB (0x1C2), which CE loads", {9 /* Windows CE GUI */}, {pe::RelocationThumbMov32}, true, &Bind,
};

class CeProcess final : public loader::Process {
 public:
  CeProcess() : Process(WindowsCe) {}
  loader::Holdings Held() const override {
    return {{"heap block", stand_in::HeldHeapBlocks()},
            {"TLS slot", coredll::HeldTlsSlots()},
            {"critical section", stand_in::HeldCriticalSections()},
            {"critical section entered", stand_in::EnteredCriticalSections()}};
  }
  std::string TakeMisuse() override { return stand_in::TakeMisuse(); }
  int HeapBlocks() const override { return stand_in::HeldHeapBlocks(); }
};

}  // namespace

int main(int argc, char** argv) {
  CeProcess process;
  return loader::Main(argc, argv, process);
}
