// Each thread's thread environment block (TEB), as 32-bit Windows gives every thread one at %fs:
// its own address at %fs:0x18 (mingw's runtime reads it there at start-up), the thread's stack at
// 0x04 and 0x08, no exception handler at 0x00, and at 0x2C the array of the thread's blocks of
// each image's static thread-local storage, which the loader fills by the image's TLS index.
// Linux has no TEB: an entry of this process's local descriptor table points %fs at one.
#ifndef TUNELEDGER_TESTS_PE_LOADER_WIN32_THREAD_BLOCK_H
#define TUNELEDGER_TESTS_PE_LOADER_WIN32_THREAD_BLOCK_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace win32 {

// The images' TLS indexes a thread's array has room for.
inline constexpr int TlsIndexes = 16;

// Gives the calling thread its block and points %fs at it; "" or what went wrong.
std::string EnterThread();
// Takes it back (its TLS blocks must be freed already).
void LeaveThread();

// The calling thread's block of static TLS for the image with TLS index `index`.
void*& ThreadTls(int index);
// Runs `visit(block)` on that block of every thread that has a TEB, under the TEBs' lock.
void ForEveryThreadsTls(int index, const std::function<void(void*& block)>& visit);

// A TLS index no image holds, or -1; and giving it back.
int TakeTlsIndex();
void GiveTlsIndex(int index);

}  // namespace win32

#endif
