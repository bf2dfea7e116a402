# The plug-in interface as a target of its own: the one header, for plug-ins of any language.
add_library(nelvara_plugin INTERFACE)
target_include_directories(nelvara_plugin INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include> $<INSTALL_INTERFACE:include>)
set_target_properties(nelvara_plugin PROPERTIES EXPORT_NAME plugin)
add_library(Nelvara::plugin ALIAS nelvara_plugin)

# A plug-in written in C99 against the interface alone, built into bin/plugins.
function(nelvara_c_plugin target)
  add_library(${target} MODULE ${ARGN})
  target_link_libraries(${target} PRIVATE Nelvara::plugin)
  if(NOT WIN32)
    target_link_libraries(${target} PRIVATE Threads::Threads)
  endif()
  set_target_properties(${target} PROPERTIES PREFIX "" C_STANDARD 99 C_STANDARD_REQUIRED ON
    C_EXTENSIONS OFF C_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/plugins
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin/plugins)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(NELVARA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
