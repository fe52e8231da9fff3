# SPDX-License-Identifier: MIT
# Builds the Debian package into SCRATCH, checks its control fields and contents, unpacks it and
# runs the unpacked program.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
require_tool(CPACK cmake)
require_tool(DPKG_DEB dpkg)

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
set(config_args)
if(CONFIG)
  set(config_args -C ${CONFIG})
endif()
run(${CPACK} -G DEB --config ${CPACK_CONFIG} -B ${SCRATCH} ${config_args})
file(GLOB debs ${SCRATCH}/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one .deb in ${SCRATCH}, found: ${debs}")
endif()

# Control fields.
execute_process(COMMAND ${DPKG_DEB} --field ${debs} Package Version Section Depends Maintainer Description
                OUTPUT_VARIABLE fields RESULT_VARIABLE rc)
# Static programs load no library, so their package depends on nothing; otherwise on libc6.
if(LOADS_LIBRARIES)
  set(depends "Depends: libc6")
else()
  set(depends "")
  if(fields MATCHES "Depends:")
    message(FATAL_ERROR "static programs need no Depends field:\n${fields}")
  endif()
endif()
foreach(want "Package: dravik\n" "Version: ${VERSION}\n" "Section: utils\n" ${depends}
             "Maintainer: [^\n]+<[^>\n]+@[^>\n]+>\n" "Description: [^\n]+\n [^\n]+")
  if(NOT rc EQUAL 0 OR NOT fields MATCHES "${want}")
    message(FATAL_ERROR "control fields lack '${want}':\n${fields}")
  endif()
endforeach()

# Contents.
execute_process(COMMAND ${DPKG_DEB} --contents ${debs} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "dpkg-deb --contents failed")
endif()
set(expected
  bin/dravik
  bin/dravik-args
  ${LIBDIR}/${LIBNAME}
  include/dravik/dravik.hpp
  include/dravik/config.hpp
  include/dravik/flag.hpp
  include/dravik/errors.hpp
  include/dravik/quote.hpp
  include/dravik/options.def
  ${LIBDIR}/cmake/dravik/dravikConfig.cmake
  ${LIBDIR}/cmake/dravik/dravikConfigVersion.cmake
  ${LIBDIR}/cmake/dravik/dravikTargets.cmake
  ${LIBDIR}/pkgconfig/dravik.pc
  share/man/man1/dravik.1.gz
  share/man/man1/dravik-args.1.gz
  share/doc/dravik/copyright
  share/doc/dravik/changelog.Debian.gz
  share/doc/dravik/options.md.gz
  share/bash-completion/completions/dravik
  share/zsh/vendor-completions/_dravik
  share/fish/vendor_completions.d/dravik.fish
  share/dravik/dravik.ps1
  share/bash-completion/completions/dravik-args
  share/zsh/vendor-completions/_dravik-args
  share/fish/vendor_completions.d/dravik-args.fish
  share/dravik/dravik-config.schema.json
  share/dravik/dravik-config.strict.schema.json)
foreach(path IN LISTS expected)
  string(FIND "${listing}" " ./usr/${path}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package lacks /usr/${path}:\n${listing}")
  endif()
endforeach()

# The unpacked program converts a document, and the packaged completion scripts are what it writes.
set(root ${SCRATCH}/root)
run(${DPKG_DEB} --extract ${debs} ${root})
set(program ${root}/usr/bin/dravik)
expect_output(${program} ${INPUT} ${EXPECTED} json-to-flags)
# Debian's zsh looks in vendor-completions, not in site-functions.
foreach(entry "bash;bash-completion/completions/dravik" "zsh;zsh/vendor-completions/_dravik"
              "fish;fish/vendor_completions.d/dravik.fish" "powershell;dravik/dravik.ps1")
  list(GET entry 0 shell)
  list(GET entry 1 file)
  file(READ ${root}/usr/share/${file} packaged)
  execute_process(COMMAND ${program} completion ${shell} OUTPUT_VARIABLE written RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR written STREQUAL "" OR NOT packaged STREQUAL written)
    message(FATAL_ERROR "/usr/share/${file} is not what `dravik completion ${shell}` writes (status ${rc})")
  endif()
endforeach()
