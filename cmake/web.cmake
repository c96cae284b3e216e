# The web preset's two programs from the same objects: palaver.js, the program of standard
# input and output under node, with trans.txt on node's own file system; and the page,
# alone in build/web/site/ (index.html and the files it loads, nothing of the build's), with
# the terminal component from npm.
# Under Asyncify the wait for a key and the wait for the next second are awaits, so the
# turn cycle stays as it is.
set(webdir ${PROJECT_SOURCE_DIR}/console/web)
# The clock is JavaScript's, whose seconds do not end in 2038 as the C library's do here:
# the browser's zone in the page, and TZ read as glibc reads it under node.
set(clockjs ${PROJECT_SOURCE_DIR}/replies/web/clock.js)
set(zonejs ${PROJECT_SOURCE_DIR}/replies/web/zone.js)
set(webflags -sASYNCIFY -sASYNCIFY_IMPORTS=webwait -sEXIT_RUNTIME=1 -sINITIAL_MEMORY=4MB -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=512KB
  "SHELL:--js-library ${webdir}/device.js")
# The WebAssembly is built into the script: node's built-in fetch cannot load it from a path.
target_link_options(palaver PRIVATE ${webflags} -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1
  "SHELL:--js-library ${webdir}/node.js" "SHELL:--js-library ${zonejs}")
set_target_properties(palaver PROPERTIES LINK_DEPENDS "${webdir}/device.js;${webdir}/node.js;${zonejs}")

add_executable(page shell/main.cpp)
target_link_libraries(page PRIVATE shell device)
target_compile_definitions(page PRIVATE PALAVER_VERSION="${PROJECT_VERSION}")
target_compile_options(page PRIVATE -fno-rtti)
target_link_options(page PRIVATE ${webflags} -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=palaver
  -sEXPORTED_RUNTIME_METHODS=FS "SHELL:--pre-js ${webdir}/page.js" "SHELL:--js-library ${clockjs}")
set(site ${CMAKE_CURRENT_BINARY_DIR}/site)
set_target_properties(page PROPERTIES LINK_DEPENDS "${webdir}/device.js;${webdir}/page.js;${clockjs}" RUNTIME_OUTPUT_DIRECTORY ${site})

# The page's own files, and the terminal component and its fit to the window as npm ci put
# them in web/node_modules.
set(xterm ${PROJECT_SOURCE_DIR}/web/node_modules/@xterm/xterm)
set(fit ${PROJECT_SOURCE_DIR}/web/node_modules/@xterm/addon-fit)
if(NOT EXISTS ${xterm}/lib/xterm.js OR NOT EXISTS ${fit}/lib/addon-fit.js)
  message(FATAL_ERROR "the page's terminal component is not there: (cd web && npm ci)")
endif()
set(pagefiles ${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_SOURCE_DIR}/web/talk.js
  ${PROJECT_SOURCE_DIR}/web/talk.css ${xterm}/lib/xterm.js ${xterm}/css/xterm.css ${fit}/lib/addon-fit.js)
foreach(f ${pagefiles})
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${site}/${name} COMMAND ${CMAKE_COMMAND} -E copy ${f} ${site}/${name}
    DEPENDS ${f} VERBATIM)
  list(APPEND copied ${site}/${name})
endforeach()
add_custom_target(pagefiles ALL DEPENDS ${copied})

option(PALAVER_WEB_TESTS "Test the node program and the page in headless chromium" ON)
if(PALAVER_WEB_TESTS AND EXISTS ${PROJECT_SOURCE_DIR}/tests/web/CMakeLists.txt)
  enable_testing()
  add_subdirectory(tests/web)
endif()
