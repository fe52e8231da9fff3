# SPDX-License-Identifier: MIT
# What `cmake --install` puts in place: the library with its headers and its CMake and pkg-config
# packages, and with the programs also their manual pages, completion scripts and the schema.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set_target_properties(dravik_lib PROPERTIES EXPORT_NAME dravik)
get_target_property(dravik_lib_name dravik_lib OUTPUT_NAME)

# ---- Library and headers ------------------------------------------------------------------------

# The library target already names `include` as its installed include directory.
set(dravik_extra_includes)
if(NOT CMAKE_INSTALL_INCLUDEDIR STREQUAL "include")
  set(dravik_extra_includes INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
endif()
install(TARGETS dravik_lib EXPORT dravikTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  ${dravik_extra_includes})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/dravik
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.hpp" PATTERN "*.def")

# ---- CMake package: find_package(dravik) --------------------------------------------------------

set(DRAVIK_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/dravik)

install(EXPORT dravikTargets
  NAMESPACE dravik::
  FILE dravikTargets.cmake
  DESTINATION ${DRAVIK_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/dravikConfig.cmake.in
  ${PROJECT_BINARY_DIR}/dravikConfig.cmake
  INSTALL_DESTINATION ${DRAVIK_INSTALL_CMAKEDIR})
# Before 1.0 a minor release may change the interface.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(dravik_compatibility SameMinorVersion)
else()
  set(dravik_compatibility SameMajorVersion)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/dravikConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY ${dravik_compatibility})
install(FILES ${PROJECT_BINARY_DIR}/dravikConfig.cmake ${PROJECT_BINARY_DIR}/dravikConfigVersion.cmake
  DESTINATION ${DRAVIK_INSTALL_CMAKEDIR})

# ---- pkg-config package: dravik.pc --------------------------------------------------------------

# Paths relative to the .pc file, so that a staged or relocated installation stays usable.
set(DRAVIK_INSTALL_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
function(dravik_pc_path out dir)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "\${prefix}/${dir}" PARENT_SCOPE)
  endif()
endfunction()
if(IS_ABSOLUTE "${DRAVIK_INSTALL_PKGCONFIGDIR}")
  set(DRAVIK_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH dravik_pc_up "/prefix/${DRAVIK_INSTALL_PKGCONFIGDIR}" "/prefix")
  string(REGEX REPLACE "/$" "" dravik_pc_up "${dravik_pc_up}")
  set(DRAVIK_PC_PREFIX "\${pcfiledir}/${dravik_pc_up}")
endif()
dravik_pc_path(DRAVIK_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
dravik_pc_path(DRAVIK_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
set(DRAVIK_PC_LIBNAME ${dravik_lib_name})
configure_file(${CMAKE_CURRENT_LIST_DIR}/dravik.pc.in ${PROJECT_BINARY_DIR}/dravik.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/dravik.pc DESTINATION ${DRAVIK_INSTALL_PKGCONFIGDIR})

# Not CMAKE_INSTALL_DOCDIR: a project that includes dravik may have set it for its own files.
set(DRAVIK_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/dravik)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${DRAVIK_INSTALL_DOCDIR})

if(NOT DRAVIK_BUILD_PROGRAMS)
  return()
endif()

# ---- Programs, manual pages, completion scripts, schemas, the reference of the options ----------

get_property(dravik_programs GLOBAL PROPERTY DRAVIK_PROGRAMS)
get_property(dravik_manuals GLOBAL PROPERTY DRAVIK_MANUALS)
install(TARGETS ${dravik_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(page IN LISTS dravik_manuals)
  string(REGEX MATCH "[^.]+$" section "${page}")
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

dravik_install_completion_scripts()

install(FILES ${DRAVIK_SCHEMA_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/dravik)
install(FILES ${DRAVIK_OPTIONS_FILE} DESTINATION ${DRAVIK_INSTALL_DOCDIR})
