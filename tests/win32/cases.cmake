# The cases of GoogleTest sources, as Suite.Name, read from their TEST and TEST_F lines
# without running the program, which under wine would boot a prefix at build time. A case
# under #ifdef, #ifndef or #else counts where that branch is built: defined lists the macros
# that are; any other #if is taken as built.
function(gtest_cases out defined)
  set(names)
  foreach(src ${ARGN})
    # Read again at the next build once a source changes, so that a case added is run.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
    file(STRINGS ${src} lines REGEX "^(TEST(_F)?\\(|#if|#else|#endif)")
    set(stack)  # one entry a level: ON where the branch is built
    set(built ON)
    foreach(line IN LISTS lines)
      if(line MATCHES "^#if(n?)def +([A-Za-z0-9_]+)")
        set(yes OFF)
        if(CMAKE_MATCH_2 IN_LIST defined)
          set(yes ON)
        endif()
        if(CMAKE_MATCH_1 STREQUAL "n")
          if(yes)
            set(yes OFF)
          else()
            set(yes ON)
          endif()
        endif()
        list(APPEND stack ${yes})
      elseif(line MATCHES "^#if")
        list(APPEND stack ON)
      elseif(line MATCHES "^#else")
        list(POP_BACK stack yes)
        if(yes)
          list(APPEND stack OFF)
        else()
          list(APPEND stack ON)
        endif()
      elseif(line MATCHES "^#endif")
        list(POP_BACK stack)
      elseif(NOT "OFF" IN_LIST stack AND line MATCHES "^TEST(_F)?\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)\\)")
        list(APPEND names "${CMAKE_MATCH_2}.${CMAKE_MATCH_3}")
      endif()
    endforeach()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Registers each case of a program as a test of its own, prefix.Suite.Name, running the
# command with the case's filter. It passes only when that one case ran and passed, so a
# case the build left out cannot pass as nothing run; a skipped one is told as skipped.
function(add_gtest_cases prefix command sources defined)
  gtest_cases(cases "${defined}" ${sources})
  set(added)
  foreach(c ${cases})
    add_test(NAME ${prefix}.${c} COMMAND ${command} --gtest_filter=${c})
    list(APPEND added ${prefix}.${c})
  endforeach()
  set_tests_properties(${added} PROPERTIES PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] 1 test\\."
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\] 1 test")
  set(added ${added} PARENT_SCOPE)
endfunction()
