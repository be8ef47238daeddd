// Calls a function as any 32-bit x86 caller may: with the stack pointer 0, 4, 8 or 12 bytes past
// a 16-byte boundary at the call. 32-bit Windows owes a callee only 4-byte alignment, and so does
// a Linux caller built for the older ABI or by hand; GCC's code assumes 16 unless told otherwise.
// Also says what a caller relies on besides the answer: how much of the arguments the function
// took off the stack (all of them for __stdcall, none for __cdecl), and that it kept EBX, ESI and
// EDI. For 32-bit x86 ELF programs (Linux), the hosts that load the shared object or the DLL.
#ifndef TUNELEDGER_TESTS_KIT_SKEWED_CALL_H
#define TUNELEDGER_TESTS_KIT_SKEWED_CALL_H

#include <cstdint>

namespace kit {

// The stack pointer's distances past a 16-byte boundary at a call.
inline constexpr int Skews[] = {4, 8, 12, 0};

struct SkewedCall {
  std::uint32_t answer;     // EAX
  std::int32_t stack_left;  // bytes of arguments the call left on the stack
  std::uint32_t kept;       // 1 when EBX, ESI and EDI came back as they went in
};

// Pushes `count` 32-bit arguments (the last first) so that %esp is `skew` bytes past a 16-byte
// boundary at the call, calls `function` and says what came back.
extern "C" void CallSkewed(const void* function, const std::uint32_t* arguments, int count, int skew,
                           SkewedCall* result);

}  // namespace kit

#endif
