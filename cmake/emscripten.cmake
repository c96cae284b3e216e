# Building for a browser page, and for node, with Debian's emscripten: its own toolchain
# file, found beside emcc wherever the package put it.
find_program(emcc emcc REQUIRED)
file(REAL_PATH ${emcc} emcc)
get_filename_component(emroot ${emcc} DIRECTORY)
include(${emroot}/cmake/Modules/Platform/Emscripten.cmake)

# emscripten's optimizer of the JavaScript it writes needs Debian's acorn, which a node that
# is not Debian's own does not look for: the link is run with Debian's node modules found.
find_path(nodemodules acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT nodemodules)
  message(FATAL_ERROR "acorn, which emscripten's optimizer needs, not found: apt-get install node-acorn")
endif()
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${nodemodules})
