# Run by CPack once it has installed the packages' files and before it packs them
# (CPACK_PRE_BUILD_SCRIPTS, set in cmake/debian.cmake): the pkg-config file in the staging tree,
# which finds its prefix from where it lies, becomes the one that names /usr.
# (cmake/debian/check.sh checks the packaged file.)
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*tuneledger.pc")
foreach(pc IN LISTS staged)
  string(LENGTH "${pc}" length)
  string(LENGTH "${CPACK_TUNELEDGER_PC_PATH}" tail_length)
  math(EXPR tail_start "${length} - ${tail_length}")
  if(tail_start GREATER_EQUAL 0)
    string(SUBSTRING "${pc}" ${tail_start} -1 tail)
    if(tail STREQUAL CPACK_TUNELEDGER_PC_PATH)
      configure_file(${CPACK_TUNELEDGER_PC_FILE} ${pc} COPYONLY)
      message(STATUS "pkg-config file with the packages' prefix: ${pc}")
    endif()
  endif()
endforeach()
