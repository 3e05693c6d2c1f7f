# `cmake --install` lays out a Maya module under the install prefix:
#   <prefix>/tovrik.mod             the module description Maya reads from MAYA_MODULE_PATH
#   <prefix>/tovrik/plug-ins/       the plug-in, found by Maya once the module is picked up
# The path in the .mod file is relative, so the prefix can be moved or copied as it is.
set(TOVRIK_MODULE_NAME tovrik)
set(TOVRIK_MODULE_VERSION 1.0)
set(TOVRIK_MODULE_MAYA_VERSION 2023)
configure_file(${CMAKE_SOURCE_DIR}/cmake/tovrik.mod.in ${CMAKE_BINARY_DIR}/${TOVRIK_MODULE_NAME}.mod @ONLY)
install(TARGETS tovrik LIBRARY DESTINATION ${TOVRIK_MODULE_NAME}/plug-ins)
install(FILES ${CMAKE_BINARY_DIR}/${TOVRIK_MODULE_NAME}.mod DESTINATION .)
