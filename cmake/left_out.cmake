# Tests that need what this machine lacks (tools/setup.sh languages installs it) are not left out
# silently: each stands in the test run as a test of the same name that is reported as skipped,
# saying what it needs, and configuring ends with the list.
#
#   tuneledger_left_out(NAME "what it would check" "what it needs")
function(tuneledger_left_out name what needs)
  set(reason "${name} (${what}) is left out: it needs ${needs} (tools/setup.sh languages)")
  add_test(NAME ${name} COMMAND ${CMAKE_COMMAND} -E echo "${reason}")
  # The echo passes; the regular expression matching it reports the test as skipped instead.
  set_tests_properties(${name} PROPERTIES SKIP_REGULAR_EXPRESSION "is left out: it needs")
  set_property(GLOBAL APPEND PROPERTY TUNELEDGER_LEFT_OUT "${reason}")
endfunction()

# At the end of configuring: what the tests leave out, where anything is.
function(tuneledger_report_left_out)
  get_property(left_out GLOBAL PROPERTY TUNELEDGER_LEFT_OUT)
  if(left_out)
    list(JOIN left_out "\n  " lines)
    message(NOTICE "These tests are skipped on this machine:\n  ${lines}")
  endif()
endfunction()
