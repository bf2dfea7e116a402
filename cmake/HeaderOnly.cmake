# Header-only libraries for the Windows build: a folder of links to their include directories
# alone, so that the cross compiler never sees the build machine's other headers.
set(NELVARA_HEADER_ONLY_DIR ${CMAKE_BINARY_DIR}/header-only/include)

# Adds an interface target named target over the system include directories given (each a
# folder under /usr/include, linked into the header-only folder by its own name).
function(nelvara_header_only_target target)
  foreach(folder IN LISTS ARGN)
    set(source /usr/include/${folder})
    if(NOT IS_DIRECTORY ${source})
      message(FATAL_ERROR "${target}: ${source} is missing; run scripts/setup.sh")
    endif()
    file(MAKE_DIRECTORY ${NELVARA_HEADER_ONLY_DIR})
    if(NOT EXISTS ${NELVARA_HEADER_ONLY_DIR}/${folder})
      file(CREATE_LINK ${source} ${NELVARA_HEADER_ONLY_DIR}/${folder} SYMBOLIC)
    endif()
  endforeach()
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${target} SYSTEM INTERFACE ${NELVARA_HEADER_ONLY_DIR})
endfunction()
