// The stack alignment a 32-bit x86 caller owes: 4 bytes. 32-bit Windows promises a callee no more
// (hosts built with MSVC, and many others, call with 4), and on Linux a caller built for the older
// ABI, or written by hand, may keep 4 as well. GCC's code assumes 16 and keeps 16 from call to
// call, and a function that keeps an SSE value on its stack stores it with an aligned move, which
// faults on a stack aligned to less. So every function a caller outside the library enters (the
// three calls, and the DLL's entry point) realigns the stack to 16 on entry: a few instructions a
// call, where building every file for an incoming 4 would realign in each function that keeps a
// vector, on every call to it (measured on the 32-bit DLL's paging workload: 1.8 % more
// instructions, and 1.5 KB more code). (The load-time constructor in search/kernels/choice.cpp,
// which the C runtime calls, only asks the processor.) Other processors' callers keep what
// their ABI says.
#ifndef TUNELEDGER_INTERFACE_STACK_ALIGNMENT_H
#define TUNELEDGER_INTERFACE_STACK_ALIGNMENT_H

#if defined(__i386__)
#define TUNELEDGER_REALIGNS_STACK __attribute__((force_align_arg_pointer))
#else
#define TUNELEDGER_REALIGNS_STACK
#endif

#endif
