# One interface target carries the project's warning flags; every target links it.
add_library(nelvara_warnings INTERFACE)
target_compile_options(nelvara_warnings INTERFACE -Wall -Wextra -Wpedantic -Wsuggest-override
  -Wno-unused-parameter)
# GCC 12 warns of an overlapping copy in std::string's assignment from a literal once it
# inlines it at -O3, where there is none (its bug 105329, mended in GCC 13).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(nelvara_warnings INTERFACE $<$<CONFIG:Release>:-Wno-restrict>)
endif()
if(NELVARA_WERROR)
  target_compile_options(nelvara_warnings INTERFACE -Werror)
endif()
