# Imported targets of the devkit build, every one from MAYA_LOCATION and never from the system:
# Maya loads its own TBB and Qt, and a plug-in built against other copies would not load, or would
# run against a second TBB or Qt in Maya's process. The layout read:
#   include/maya/                     the devkit's headers
#   include/tbb/                      the devkit's TBB headers (TBB 2020)
#   include/QtCore, QtGui, QtWidgets  the devkit's Qt 5.15 headers, its Qt include archive unpacked
#                                     where it lies in include/ (MAYA_QT_INCLUDE_DIR names another
#                                     folder of MAYA_LOCATION that holds QtCore/, ...)
#   lib/                              libOpenMaya.so, libOpenMayaAnim.so, libOpenMayaUI.so,
#                                     libOpenMayaRender.so, libFoundation.so, libtbb.so (or .so.2),
#                                     libQt5Core.so, libQt5Gui.so, libQt5Widgets.so (or .so.5)
# Maya::OpenMaya ... Maya::Foundation, Maya::tbb and Maya::QtCore, Maya::QtGui, Maya::QtWidgets.

get_filename_component(MAYA_LOCATION "${MAYA_LOCATION}" ABSOLUTE)  # no trailing slash
foreach(header maya/MFnPlugin.h tbb/parallel_for.h)
  if(NOT EXISTS ${MAYA_LOCATION}/include/${header})
    message(FATAL_ERROR "MAYA_LOCATION (${MAYA_LOCATION}) has no include/${header}: is the devkit installed there?")
  endif()
endforeach()

set(TOVRIK_MAYA_PATHS MAYA_QT_INCLUDE_DIR MAYA_OpenMaya_LIBRARY MAYA_OpenMayaAnim_LIBRARY MAYA_OpenMayaUI_LIBRARY
    MAYA_OpenMayaRender_LIBRARY MAYA_Foundation_LIBRARY MAYA_tbb_LIBRARY MAYA_QtCore_LIBRARY MAYA_QtGui_LIBRARY
    MAYA_QtWidgets_LIBRARY)
# What was found under another MAYA_LOCATION is looked for again.
if(DEFINED TOVRIK_MAYA_FOUND_IN AND NOT TOVRIK_MAYA_FOUND_IN STREQUAL MAYA_LOCATION)
  foreach(var ${TOVRIK_MAYA_PATHS})
    string(FIND "${${var}}/" "${TOVRIK_MAYA_FOUND_IN}/" at)
    if(at EQUAL 0)
      unset(${var} CACHE)
    endif()
  endforeach()
endif()
set(TOVRIK_MAYA_FOUND_IN ${MAYA_LOCATION} CACHE INTERNAL "MAYA_LOCATION the devkit paths were found in")

# A path given by hand must still be Maya's.
function(tovrik_check_in_maya var)
  string(FIND "${${var}}/" "${MAYA_LOCATION}/" at)
  if(NOT at EQUAL 0)
    message(FATAL_ERROR "${var} (${${var}}) is not in MAYA_LOCATION (${MAYA_LOCATION}): the plug-in must "
                        "build against what Maya loads")
  endif()
endfunction()

find_path(MAYA_QT_INCLUDE_DIR QtCore/QObject PATHS ${MAYA_LOCATION}/include NO_DEFAULT_PATH
          DOC "Folder of the devkit's Qt headers (holds QtCore/, QtGui/, QtWidgets/)")
if(NOT MAYA_QT_INCLUDE_DIR)
  message(FATAL_ERROR "No Qt headers in ${MAYA_LOCATION}/include: unpack the devkit's Qt include archive "
                      "there (include/QtCore, ...), or set MAYA_QT_INCLUDE_DIR to where they are")
endif()
tovrik_check_in_maya(MAYA_QT_INCLUDE_DIR)

# One imported library from MAYA_LOCATION/lib; names are tried in order (Maya may ship only the
# versioned file).
function(tovrik_maya_library target)
  string(REPLACE "Maya::" "MAYA_" var "${target}_LIBRARY")
  find_library(${var} NAMES ${ARGN} PATHS ${MAYA_LOCATION}/lib NO_DEFAULT_PATH)
  if(NOT ${var})
    message(FATAL_ERROR "${ARGV1} not found in ${MAYA_LOCATION}/lib")
  endif()
  tovrik_check_in_maya(${var})
  add_library(${target} SHARED IMPORTED)
  set_target_properties(${target} PROPERTIES IMPORTED_LOCATION ${${var}})
endfunction()

foreach(lib OpenMaya OpenMayaAnim OpenMayaUI OpenMayaRender Foundation)
  tovrik_maya_library(Maya::${lib} ${lib})
endforeach()
tovrik_maya_library(Maya::tbb tbb libtbb.so.2)
foreach(module Core Gui Widgets)
  tovrik_maya_library(Maya::Qt${module} Qt5${module} libQt5${module}.so.5)
  set_target_properties(Maya::Qt${module} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                        "${MAYA_QT_INCLUDE_DIR};${MAYA_QT_INCLUDE_DIR}/Qt${module}")
endforeach()
message(STATUS "Maya devkit: ${MAYA_LOCATION} (Qt headers in ${MAYA_QT_INCLUDE_DIR})")
