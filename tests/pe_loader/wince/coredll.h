// Stand-ins for the functions of COREDLL.dll, CE's system DLL, that the stand-in loader binds a
// DLL's imports to: each written from the documented behaviour of the CE function, on what Linux
// has (tests/pe_loader/stand_ins.h counts what the DLL holds of them).
#ifndef TUNELEDGER_TESTS_PE_LOADER_WINCE_COREDLL_H
#define TUNELEDGER_TESTS_PE_LOADER_WINCE_COREDLL_H

#include <string>

namespace coredll {

// The stand-in for the function COREDLL.dll exports by this name, or null if there is none.
void* Function(const std::string& name);

// Every slot CE gives a process: TlsAlloc fails beyond this many.
inline constexpr int TlsSlots = 64;
int HeldTlsSlots();

}  // namespace coredll

#endif
