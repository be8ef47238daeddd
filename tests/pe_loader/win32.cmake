# The 32-bit Windows DLL run by the stand-in Windows loader (tests/pe_loader, README.md there), on
# any x86-64 machine: the loader is a static 32-bit x86 Linux program (Debian's i686-linux-gnu
# compiler), run by CTest under qemu-i386, which runs 32-bit programs whatever the kernel.
# Included by tests/CMakeLists.txt.
include(${CMAKE_CURRENT_LIST_DIR}/loader.cmake)
tuneledger_add_pe_loader(win32 i686-linux-gnu.cmake)
find_program(TUNELEDGER_QEMU_I386 qemu-i386 REQUIRED)
set(TUNELEDGER_WIN32_CYCLES 1000 CACHE STRING "Load and unload cycles of the test Win32LoaderRunsTheDll")
add_test(NAME Win32LoaderRunsTheDll
  COMMAND ${TUNELEDGER_QEMU_I386} ${tuneledger_win32_loader}
          $<TARGET_FILE:tuneledger> ${TUNELEDGER_WIN32_CYCLES})

# A DLL importing a function that has no stand-in (GetTickCount): the load must fail, naming it.
add_library(tuneledger_unknown_import SHARED ${CMAKE_CURRENT_LIST_DIR}/win32/unknown_import.c)
set_target_properties(tuneledger_unknown_import PROPERTIES PREFIX "" OUTPUT_NAME UNKNOWN_IMPORT)
target_link_options(tuneledger_unknown_import PRIVATE -static -static-libgcc)
add_test(NAME Win32LoaderNamesAMissingStandIn
  COMMAND ${TUNELEDGER_QEMU_I386} ${tuneledger_win32_loader}
          $<TARGET_FILE:tuneledger_unknown_import> 0)
set_tests_properties(Win32LoaderNamesAMissingStandIn PROPERTIES
  PASS_REGULAR_EXPRESSION "imports GetTickCount from KERNEL32.dll, which has no stand-in")
