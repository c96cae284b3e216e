# Fails when the page's and palaver.js's own files define a function of C's names (not
# C++'s) other than main: such a definition would stand in for the C library's own beneath
# every caller, as the device's calls must not.
#   cmake -DNM=<nm> "-DFILES=<library.a>|<object>|..." -P nolibc.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" files "${FILES}")
execute_process(COMMAND "${NM}" -P --defined-only ${files} OUTPUT_VARIABLE listing RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR listing STREQUAL "")
  message(FATAL_ERROR "cannot list ${FILES} with ${NM}: ${err}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(found "")
foreach(line IN LISTS lines)
  # name type value size; T and W are functions, strong and weak.
  if(NOT line MATCHES "^([^ ]+) [TW] ")
    continue()
  endif()
  set(name ${CMAKE_MATCH_1})
  if(NOT name MATCHES "^_Z" AND NOT name STREQUAL "main")
    list(APPEND found ${name})
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "defined beside the C library's own: ${found}")
endif()
message(STATUS "no function of C's names but main in ${FILES}")
