# Readies wine's prefix for a test run (up), or ends its server and anything left in it
# (down): cmake -DWINE64=... -DWINESERVER=... -DPREFIX=... -DDO=up|down -P wine.cmake
cmake_policy(VERSION 3.25)
set(ENV{WINEPREFIX} ${PREFIX})
set(ENV{WINEARCH} win64)
set(ENV{WINEDEBUG} -all)
set(ENV{WINEDLLOVERRIDES} mscoree,mshtml=)
if(DO STREQUAL "up")
  # The first boot of a fresh prefix takes some seconds and tells of it on standard error;
  # the tests that follow read standard error, so it is done here, once.
  # What wine leaves running is given no pipe of ours, or the test would wait for its end.
  execute_process(COMMAND ${WINE64} wineboot --init RESULT_VARIABLE booted
    INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
  if(NOT booted EQUAL 0)
    message(FATAL_ERROR "wineboot failed in ${PREFIX}: ${booted}")
  endif()
  # One server for the whole run, so that each program starts in a tenth of a second; it
  # ends by itself half a minute after the last, should the run be cut short. The boot's
  # own server goes first: a second one would not start beside it.
  execute_process(COMMAND ${WINESERVER} -w INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
  execute_process(COMMAND ${WINESERVER} -p30 RESULT_VARIABLE served
    INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
  if(NOT served EQUAL 0)
    message(FATAL_ERROR "wineserver did not start: ${served}")
  endif()
  # The session's own processes (services, the desktop) start with the first program and
  # live as long as the server: started here, they hold no test's output open.
  execute_process(COMMAND ${WINE64} wineboot INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null)
else()
  execute_process(COMMAND ${WINESERVER} -k INPUT_FILE /dev/null OUTPUT_FILE /dev/null
    ERROR_FILE /dev/null)  # none left running is as good
endif()
