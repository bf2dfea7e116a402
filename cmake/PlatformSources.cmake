# A platform difference lives in a pair of sources beside one header: *Posix.cpp is the POSIX
# side, *Win.cpp the Windows side. This keeps, of the sources in the list named by var, those of
# the platform being built for.
function(nelvara_platform_sources var)
  set(sources ${${var}})
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "Posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "Win\\.cpp$")
  endif()
  set(${var} ${sources} PARENT_SCOPE)
endfunction()
