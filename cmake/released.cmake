# The release's date, as the Debian package takes it: debian/changelog's first trailer. The
# manual and the Windows zip's entries are dated from it, so that the three agree.
#   palaver_released(<checkout> <var>): sets <var> to YYYY-MM-DD and <var>_trailer to the
#   trailer's own date, as date -d reads it.
function(palaver_released source var)
  file(STRINGS ${source}/debian/changelog trailers REGEX "^ -- ")
  list(GET trailers 0 trailer)
  string(REGEX REPLACE "^ -- .*>  " "" stamp "${trailer}")
  if(NOT stamp MATCHES "^[A-Z][a-z][a-z], +([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "debian/changelog's first trailer has no date as Debian writes it: ${trailer}")
  endif()
  set(day ${CMAKE_MATCH_1})
  set(year ${CMAKE_MATCH_3})
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND months ${CMAKE_MATCH_2} month)
  math(EXPR month "${month} + 1")
  foreach(part month day)
    if(${part} LESS 10)
      set(${part} 0${${part}})
    endif()
  endforeach()
  set(${var} ${year}-${month}-${day} PARENT_SCOPE)
  set(${var}_trailer "${stamp}" PARENT_SCOPE)
endfunction()

# Writes the manual to <to> dated as the release.
function(palaver_manual source to)
  palaver_released(${source} released)
  file(READ ${source}/man/palaver.1 page)
  string(REGEX REPLACE "^(\\.TH PALAVER 1 )[0-9-]+" "\\1${released}" page "${page}")
  file(WRITE ${to}.new "${page}")
  file(COPY_FILE ${to}.new ${to} ONLY_IF_DIFFERENT)  # an unchanged manual is not built on again
  file(REMOVE ${to}.new)
endfunction()
