# cmake --install: the plug-in header with a CMake package (find_package(Nelvara) gives
# Nelvara::plugin) and a pkg-config file (nelvara-plugin), and the program with the module and
# the host library. The program finds the module beside itself, so the three stay together: in
# bin/ on Windows, in lib/nelvara/ elsewhere with bin/nelvara-host a link to the program there.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(FILES ${PROJECT_SOURCE_DIR}/include/nelvara/plugin.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/nelvara)
install(TARGETS nelvara_plugin EXPORT NelvaraTargets)
install(EXPORT NelvaraTargets NAMESPACE Nelvara::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Nelvara)
file(WRITE ${CMAKE_BINARY_DIR}/NelvaraConfig.cmake
  "include(\"\${CMAKE_CURRENT_LIST_DIR}/NelvaraTargets.cmake\")\n")
write_basic_package_version_file(${CMAKE_BINARY_DIR}/NelvaraConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${CMAKE_BINARY_DIR}/NelvaraConfig.cmake ${CMAKE_BINARY_DIR}/NelvaraConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Nelvara)
file(RELATIVE_PATH NELVARA_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
configure_file(${PROJECT_SOURCE_DIR}/cmake/nelvara-plugin.pc.in
  ${CMAKE_BINARY_DIR}/nelvara-plugin.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/nelvara-plugin.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

if(WIN32)
  install(TARGETS nelvara-host nelvara nelvara_host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
else()
  set(NELVARA_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/nelvara)
  set_target_properties(nelvara-host PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS nelvara-host nelvara nelvara_host
    RUNTIME DESTINATION ${NELVARA_PROGRAM_DIR} LIBRARY DESTINATION ${NELVARA_PROGRAM_DIR})
  install(CODE "
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK \"../${NELVARA_PROGRAM_DIR}/nelvara-host\"
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/nelvara-host\" SYMBOLIC)")
endif()
