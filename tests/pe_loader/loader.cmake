# tuneledger_add_pe_loader(<system> <toolchain file>): the stand-in loader for <system> (wince,
# win32), a Linux program of the DLL's processor, made after the DLL by a build of this tree of
# its own under <build>/<system>-loader with the toolchain file given. Sets
# tuneledger_<system>_loader to the program's path, for the tests that run it under qemu-user.
function(tuneledger_add_pe_loader system toolchain)
  include(ExternalProject)
  set(loader_build ${PROJECT_BINARY_DIR}/${system}-loader)
  ExternalProject_Add(tuneledger_${system}_loader_build
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${loader_build}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchains/${toolchain}
      -DCMAKE_BUILD_TYPE=Release -DTUNELEDGER_PE_LOADER=${system}
      -DTUNELEDGER_BUILD_CLI=OFF -DTUNELEDGER_INSTALL=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${loader_build} --target tuneledger_${system}_loader --parallel 2
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    DEPENDS tuneledger)
  set(tuneledger_${system}_loader ${loader_build}/tests/pe_loader/tuneledger_${system}_loader PARENT_SCOPE)
endfunction()
