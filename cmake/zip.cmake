# The Windows release: palaver.exe with a readme for its users, the licence and the manual as text, in
# a zip whose bytes depend on the sources alone: every entry dated as debian/changelog's
# release, in one order, with fixed permissions and no extra fields.
#   cmake -DEXE=palaver.exe -DSOURCE=<checkout> -DOUT=<zip> -P zip.cmake
cmake_policy(VERSION 3.25)
foreach(tool zip mandoc date touch)
  find_program(${tool}_tool ${tool} REQUIRED)
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/released.cmake)
palaver_released(${SOURCE} released)
execute_process(COMMAND ${date_tool} -u -d "${released_trailer}" +%s OUTPUT_VARIABLE epoch
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

set(stage ${OUT}.files)
file(REMOVE_RECURSE ${stage})
file(REMOVE ${OUT})
file(MAKE_DIRECTORY ${stage})

# Text as Windows keeps it: every LF as CR LF.
function(astext from to)
  file(READ ${from} body)
  string(REPLACE "\n" "\r\n" body "${body}")
  file(WRITE ${to} "${body}")
endfunction()

# The manual, formatted for a plain-text reader: no overstrike for bold or underline.
palaver_manual(${SOURCE} ${stage}/palaver.1)
execute_process(COMMAND ${mandoc_tool} -T ascii ${stage}/palaver.1 OUTPUT_VARIABLE manual COMMAND_ERROR_IS_FATAL ANY)
string(ASCII 8 backspace)
string(REGEX REPLACE ".${backspace}" "" manual "${manual}")
file(WRITE ${stage}/manual.tmp "${manual}")
astext(${stage}/manual.tmp ${stage}/palaver.txt)
file(REMOVE ${stage}/manual.tmp ${stage}/palaver.1)
astext(${SOURCE}/docs/windows.txt ${stage}/README.txt)
astext(${SOURCE}/LICENSE ${stage}/LICENSE.txt)
file(COPY_FILE ${EXE} ${stage}/palaver.exe)

set(entries palaver.exe README.txt LICENSE.txt palaver.txt)
file(CHMOD ${stage}/palaver.exe PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
     WORLD_READ WORLD_EXECUTE)
foreach(entry README.txt LICENSE.txt palaver.txt)
  file(CHMOD ${stage}/${entry} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
execute_process(COMMAND ${touch_tool} -d @${epoch} ${entries} WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
# zip keeps local times: read in UTC, they are the same on every machine.
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC0 ${zip_tool} -X -D -q ${OUT} ${entries}
                WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${stage})
file(SHA256 ${OUT} sum)
message(STATUS "${OUT}: sha256 ${sum}")
