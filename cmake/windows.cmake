# The Windows build: one .exe that needs only Windows' own DLLs, the same bytes from any
# build folder, and its tests run under wine.

# Run as a script after the link (cmake -DEXE=... -P windows.cmake): tells the .exe's size.
if(CMAKE_SCRIPT_MODE_FILE)
  file(SIZE ${EXE} size)
  message("palaver.exe: ${size} bytes")
  return()
endif()

# Static: libgcc, winpthread and the rest of mingw's support go into the .exe, so that a
# person copies one file. No time stamp in the PE header, no build folder in the bytes.
add_link_options(-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp)
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/= -ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
# The POSIX names mingw also offers (localtime_r among them); Windows 7's API and later.
add_compile_definitions(_POSIX_C_SOURCE=200809L _WIN32_WINNT=0x0601)

# GoogleTest, built for Windows from its sources (Debian's googletest package): sets
# GTest_FOUND and the targets find_package(GTest) would give. It is built with its own
# warnings and without the options given, ours: its sources are not ours to keep clean, and
# -Werror would fail the build on them. To our tests its headers are system headers.
function(palaver_googletest)
  set(PALAVER_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built for Windows")
  if(NOT EXISTS ${PALAVER_GTEST_SOURCE}/CMakeLists.txt)
    message(STATUS "GoogleTest's sources not found: no tests are built (apt-get install googletest)")
    return()
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${PALAVER_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(lib gtest gtest_main)
    get_target_property(options ${lib} COMPILE_OPTIONS)
    if(options)
      list(REMOVE_ITEM options ${ARGN})
      set_property(TARGET ${lib} PROPERTY COMPILE_OPTIONS ${options})
    endif()
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
  set(GTest_FOUND TRUE PARENT_SCOPE)
endfunction()

# palaver.exe as it is given out: stripped, its link map kept beside it to show what went
# in; and the zip of it with the README, the licence and the manual (target zip).
function(palaver_release)
  target_link_options(palaver PRIVATE -s -Wl,-Map=${PROJECT_BINARY_DIR}/palaver.map)
  # Its size, told by the build each time it is linked.
  add_custom_command(TARGET palaver POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:palaver> -P ${PROJECT_SOURCE_DIR}/cmake/windows.cmake VERBATIM)
  set(zip ${PROJECT_BINARY_DIR}/palaver-${PROJECT_VERSION}-windows-x86_64.zip)
  add_custom_command(OUTPUT ${zip}
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:palaver> -DSOURCE=${PROJECT_SOURCE_DIR} -DOUT=${zip}
            -P ${PROJECT_SOURCE_DIR}/cmake/zip.cmake
    DEPENDS palaver ${PROJECT_SOURCE_DIR}/cmake/zip.cmake ${PROJECT_SOURCE_DIR}/docs/windows.txt ${PROJECT_SOURCE_DIR}/LICENSE
            ${PROJECT_SOURCE_DIR}/man/palaver.1 ${PROJECT_SOURCE_DIR}/debian/changelog
            ${PROJECT_SOURCE_DIR}/cmake/released.cmake
    VERBATIM)
  add_custom_target(zip DEPENDS ${zip})
endfunction()

if(NOT PALAVER_TESTS)
  return()
endif()

# Every test program runs under wine64, in a prefix of this build's own, with wine's own
# chatter kept off standard error, which the tests read.
find_program(WINE64 wine64 PATHS /usr/lib/wine /usr/lib64/wine)
find_program(WINESERVER NAMES wineserver64 wineserver PATHS /usr/lib/wine /usr/lib64/wine)
if(NOT WINE64 OR NOT WINESERVER)
  message(STATUS "wine64 not found: the Windows tests cannot run (apt-get install wine64 wine)")
  return()
endif()
set(PALAVER_WINEPREFIX ${PROJECT_BINARY_DIR}/wine)
# mscoree and mshtml off: the first start would otherwise look for Mono and Gecko. Wine's
# errors about memory stay on: about once in five thousand starts wine cannot map its
# shared user data and ends with status 1 before the program runs, and says so only there.
set(PALAVER_WINEENV WINEPREFIX=${PALAVER_WINEPREFIX} WINEARCH=win64 WINEDEBUG=-all,err+virtual
    WINEDLLOVERRIDES=mscoree,mshtml=)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${PALAVER_WINEENV} ${WINE64})
