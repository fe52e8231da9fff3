# What `cmake --install` puts in place, the CMake and pkg-config packages of the library, and the
# Debian package that CPack builds from the same install rules.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The public headers use concepts; consumers of the installed library need C++20 as well.
target_compile_features(dravik_lib INTERFACE cxx_std_20)
set_target_properties(dravik_lib PROPERTIES EXPORT_NAME dravik)

get_target_property(dravik_lib_name dravik_lib OUTPUT_NAME)

# ---- Program, library and headers ---------------------------------------------------------------

install(TARGETS dravik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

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

# ---- Manual, completion scripts, schema ---------------------------------------------------------

install(FILES ${PROJECT_SOURCE_DIR}/docs/dravik.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

dravik_install_completion_scripts()

install(FILES ${DRAVIK_SCHEMA_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/dravik)

# ---- Debian package: cpack -G DEB ---------------------------------------------------------------

set(DRAVIK_PACKAGE_MAINTAINER "The dravik developers <dravik@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

# The program is a static executable unless told otherwise, and then loads no library at all.
# Otherwise dpkg-shlibdeps (Debian package dpkg-dev) finds the libraries it loads and the versions
# they must have; without it the list is made here, without versions.
find_program(DRAVIK_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(DRAVIK_DPKG_SHLIBDEPS)
set(dravik_deb_depends "")
if(NOT DRAVIK_STATIC_RUNTIME)
  list(APPEND dravik_deb_depends "libc6" "libstdc++6" "libgcc-s1")
endif()
list(JOIN dravik_deb_depends ", " dravik_deb_depends)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dravik)
set(CPACK_PACKAGE_VENDOR "The dravik developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${DRAVIK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DRAVIK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(DRAVIK_DPKG_SHLIBDEPS AND NOT DRAVIK_STATIC_RUNTIME)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${dravik_deb_depends}")
endif()
# CPack puts the summary above this text.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "dravik reads a JSON configuration of yt-dlp options (sixteen option groups of typed,
optional members) and prints the yt-dlp command-line flags it stands for, one per line.
It never runs yt-dlp and opens no network connection.
.
The package also holds the C++20 library with its headers, CMake and pkg-config files,
the manual page, completion scripts for bash, zsh, fish and PowerShell, and a JSON
Schema of the configuration for editors.")
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")
include(CPack)
