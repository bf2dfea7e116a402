# One interface target carries the project's warning flags; every target links it.
add_library(nelvara_warnings INTERFACE)
target_compile_options(nelvara_warnings INTERFACE -Wall -Wextra -Wpedantic -Wsuggest-override
  -Wno-unused-parameter)
if(NELVARA_WERROR)
  target_compile_options(nelvara_warnings INTERFACE -Werror)
endif()
