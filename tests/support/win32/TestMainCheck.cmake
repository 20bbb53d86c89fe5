# Runs the main's check program under Wine, its test passing (OUTCOME pass) or failing (fail):
#   cmake -DRUNNER=wine-run.sh -DPROGRAM=test_support_main.exe -DOUTCOME=pass|fail -P TestMainCheck.cmake
# The exit code must be the tests' result, and the output everything the program printed.
set(expected 0)
if(OUTCOME STREQUAL "fail")
  set(ENV{KELVARA_MAIN_CHECK_FAIL} 1)
  set(expected 1)
endif()
execute_process(COMMAND ${RUNNER} ${PROGRAM} RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT result STREQUAL expected)
  message(FATAL_ERROR "exit code ${result}, expected ${expected}:\n${output}")
endif()
if(NOT output MATCHES "output before the end" OR NOT output MATCHES "static objects destroyed\n$")
  message(FATAL_ERROR "output cut short:\n${output}")
endif()
