# Installs the build into PREFIX and checks the Maya module it lays out: the .mod file, the
# plug-in under the module's plug-ins folder, and that a host given only MAYA_MODULE_PATH loads
# that copy of the plug-in.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} RESULT_VARIABLE installed
                OUTPUT_QUIET)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()
foreach(f tovrik.mod tovrik/plug-ins/tovrik.so)
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "missing ${PREFIX}/${f}")
  endif()
endforeach()
file(READ ${PREFIX}/tovrik.mod mod)
if(NOT mod MATCHES "^\\+ MAYAVERSION:2023 PLATFORM:linux tovrik 1\\.0 \\./tovrik\n$")
  message(FATAL_ERROR "unexpected tovrik.mod: ${mod}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env MAYA_MODULE_PATH=${PREFIX} MAYA_PLUG_IN_PATH=
                        ${RUNNER} -c "loadPlugin \"tovrik\"; print(`pluginInfo -q -path tovrik` + \"\\n\");"
                RESULT_VARIABLE ran OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT ran EQUAL 0 OR NOT out MATCHES "${PREFIX}/tovrik/plug-ins/tovrik.so")
  message(FATAL_ERROR "the module's plug-in did not load (${ran}): ${out} ${err}")
endif()
