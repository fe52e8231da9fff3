# SPDX-License-Identifier: MIT
# Run by CPack on the staged files of the Debian package, before the package is built: what Debian
# policy asks for beyond the install rules. The manual pages and the larger documents are
# compressed, the copyright file in Debian's machine-readable format takes the place of LICENSE,
# the changelog is added, and lintian is told why two of its findings do not apply.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
string(REGEX REPLACE "^/" "" packaged_prefix "${CPACK_PACKAGING_INSTALL_PREFIX}/")
find_program(GZIP gzip)
if(NOT GZIP)
  message(FATAL_ERROR "gzip not found: install the Debian package gzip")
endif()

# Replaces `file` with file.gz as Debian wants it: highest compression, no name or time stamp.
function(compress file)
  execute_process(COMMAND ${GZIP} -9nf ${file} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${file}")
  endif()
endfunction()

# Copies `source` to `target` as a plain data file.
function(add_file source target)
  get_filename_component(dir ${target} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${source} ${target})
  file(CHMOD ${target} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

file(GLOB pages ${root}/${CPACK_DRAVIK_MANDIR}/man*/*)
list(FILTER pages EXCLUDE REGEX "\\.gz$")
foreach(page IN LISTS pages)
  compress(${page})
endforeach()

set(doc ${root}/${CPACK_DRAVIK_DOCDIR})
file(REMOVE ${doc}/LICENSE)
# Documentation larger than 4 KB is compressed, the copyright file never.
file(GLOB docs ${doc}/*)
foreach(file IN LISTS docs)
  file(SIZE ${file} size)
  if(size GREATER 4096)
    compress(${file})
  endif()
endforeach()
add_file(${CPACK_DRAVIK_COPYRIGHT} ${doc}/copyright)
add_file(${CPACK_DRAVIK_CHANGELOG} ${doc}/changelog.Debian)
compress(${doc}/changelog.Debian)

# The package is made by the project, not uploaded to Debian: its first changelog entry closes no
# request-for-packaging bug.
set(overrides "# Not a Debian upload, so there is no bug for the first entry to close.\n")
string(APPEND overrides
  "${CPACK_PACKAGE_NAME}: initial-upload-closes-no-bugs [${packaged_prefix}${CPACK_DRAVIK_DOCDIR}/changelog.Debian.gz:1]\n")
if(CPACK_DRAVIK_STATIC_PROGRAMS)
  string(APPEND overrides "# Static PIEs: ELF shared objects to lintian, but without libraries to name.\n")
  foreach(program IN LISTS CPACK_DRAVIK_STATIC_PROGRAMS)
    string(APPEND overrides
      "${CPACK_PACKAGE_NAME}: shared-library-lacks-prerequisites [${packaged_prefix}${CPACK_DRAVIK_BINDIR}/${program}]\n")
  endforeach()
endif()
set(file ${root}/share/lintian/overrides/${CPACK_PACKAGE_NAME})
file(WRITE ${file} "${overrides}")
file(CHMOD ${file} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
