# The warnings every build of ours has, in warnings, for add_compile_options: the stricter
# set, kept clean, and with PALAVER_WERROR each one an error. Left out: gcc's -Wlogical-op,
# as EAGAIN || EWOULDBLOCK is one value twice on Linux and two values on systems where they
# differ; -Wnull-dereference outside our floors (which have it), as it fires inside the C++
# library's stream headers that the tests use. One list, so that what is built from
# others' sources (GoogleTest, for Windows) can be built without it, and the program built
# for this machine that drives the Windows build under wine can have it too.
set(gnu $<CXX_COMPILER_ID:GNU>)
set(warnings -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
  -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual -Wformat=2 -Wundef -Wmissing-declarations
  -Wdouble-promotion -Wimplicit-fallthrough -Wextra-semi -Wzero-as-null-pointer-constant
  $<IF:${gnu},-Wcast-align=strict,-Wcast-align> $<${gnu}:-Wduplicated-cond> $<${gnu}:-Wduplicated-branches>
  $<${gnu}:-Wuseless-cast>)
if(PALAVER_WERROR)
  list(APPEND warnings -Werror)
endif()
