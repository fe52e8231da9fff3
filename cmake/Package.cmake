# SPDX-License-Identifier: MIT
# The Debian package, built by CPack (`cpack -G DEB`) from the install rules and made to pass
# lintian by cmake/debian/prepare.cmake.

set(DRAVIK_PACKAGE_MAINTAINER "The dravik authors <maintainers@users.noreply.c-seed-c991997c.example>"
    CACHE STRING "Maintainer named in the Debian package, as \"Name <address>\"")
set(DRAVIK_PACKAGE_RELEASE 1 CACHE STRING "Debian revision of the package, the part after the hyphen")

get_property(dravik_programs GLOBAL PROPERTY DRAVIK_PROGRAMS)

# Static programs load no library. Otherwise, or when the package holds the shared library,
# dpkg-shlibdeps (Debian package dpkg-dev) finds the libraries needed and the versions they must
# have; without it the list is made here, without versions.
find_program(DRAVIK_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(DRAVIK_DPKG_SHLIBDEPS)
set(dravik_loads_libraries OFF)
if(NOT DRAVIK_STATIC_RUNTIME OR dravik_lib_type STREQUAL "SHARED_LIBRARY")
  set(dravik_loads_libraries ON)
endif()
set(dravik_deb_depends "")
if(dravik_loads_libraries)
  list(APPEND dravik_deb_depends "libc6" "libstdc++6" "libgcc-s1")
endif()
list(JOIN dravik_deb_depends ", " dravik_deb_depends)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dravik)
set(CPACK_PACKAGE_VENDOR "The dravik authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${DRAVIK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${DRAVIK_PACKAGE_RELEASE})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${DRAVIK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(DRAVIK_DPKG_SHLIBDEPS AND dravik_loads_libraries)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${dravik_deb_depends}")
endif()
# CPack puts the summary above this text; lintian wants lines of at most 80 columns.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "dravik reads a JSON configuration of yt-dlp options (sixteen option groups of
typed, optional members) and prints the yt-dlp command-line flags it stands
for, one per line. It never runs yt-dlp and opens no network connection.
.
dravik-args prints the exact argument vector for running yt-dlp, and reports
the keys that do nothing and the members that conflict.
.
The package also holds the C++20 library with its headers, CMake and
pkg-config files, the manual pages, completion scripts for bash, zsh, fish and
PowerShell, JSON Schemas of the configuration for editors and a reference of
every option.")

# What Debian wants beside the installed files: the copyright file, the changelog, compressed
# manual pages, and the reason for each lintian override.
string(TIMESTAMP dravik_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
set(CPACK_DRAVIK_CHANGELOG ${PROJECT_BINARY_DIR}/debian/changelog)
set(CPACK_DRAVIK_COPYRIGHT ${CMAKE_CURRENT_LIST_DIR}/debian/copyright)
set(CPACK_DRAVIK_DOCDIR ${DRAVIK_INSTALL_DOCDIR})
set(CPACK_DRAVIK_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_DRAVIK_BINDIR ${CMAKE_INSTALL_BINDIR})
set(CPACK_DRAVIK_STATIC_PROGRAMS)
if(DRAVIK_STATIC_RUNTIME)
  set(CPACK_DRAVIK_STATIC_PROGRAMS ${dravik_programs})
endif()
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/prepare.cmake)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")
include(CPack)
