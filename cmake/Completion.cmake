# SPDX-License-Identifier: MIT
# The shell completion scripts: templates in src/cli/completion, turned at build time into a source
# that embeds them in the program and into the script files that are installed, so that both are
# the same text. The list of shells and their install folders is src/cli/completion/shells.cmake.

set(DRAVIK_COMPLETION_SOURCE_DIR ${PROJECT_SOURCE_DIR}/src/cli/completion)
include(${DRAVIK_COMPLETION_SOURCE_DIR}/shells.cmake)

set(DRAVIK_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
set(DRAVIK_COMPLETION_DEF ${DRAVIK_GENERATED_DIR}/cli/completion_scripts.def)
set(DRAVIK_COMPLETION_SCRIPT_DIR ${PROJECT_BINARY_DIR}/completion)

set(dravik_completion_inputs ${DRAVIK_COMPLETION_SOURCE_DIR}/shells.cmake)
set(dravik_completion_outputs ${DRAVIK_COMPLETION_DEF})
foreach(shell IN LISTS DRAVIK_COMPLETION_SHELLS)
  list(APPEND dravik_completion_inputs
    ${DRAVIK_COMPLETION_SOURCE_DIR}/${DRAVIK_COMPLETION_${shell}_TEMPLATE}
    ${DRAVIK_COMPLETION_SOURCE_DIR}/${shell}.help)
  list(APPEND dravik_completion_outputs ${DRAVIK_COMPLETION_SCRIPT_DIR}/${DRAVIK_COMPLETION_${shell}_FILE})
endforeach()

# The script makes its output folders itself, which the Makefile generator would not.
add_custom_command(
  OUTPUT ${dravik_completion_outputs}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${DRAVIK_COMPLETION_SOURCE_DIR} -DDEF=${DRAVIK_COMPLETION_DEF}
          -DSCRIPT_DIR=${DRAVIK_COMPLETION_SCRIPT_DIR} -P ${CMAKE_CURRENT_LIST_DIR}/GenerateCompletion.cmake
  DEPENDS ${dravik_completion_inputs} ${CMAKE_CURRENT_LIST_DIR}/GenerateCompletion.cmake
  COMMENT "Generating the completion scripts"
  VERBATIM)
add_custom_target(dravik_completion_scripts ALL DEPENDS ${dravik_completion_outputs})

# Installs one completion file of `shell` under its name `name` in that shell's folder under the
# data directory. Where a shell looks in another folder under /usr, the folder is chosen when
# installing, since that is when the prefix is final (`cmake --install --prefix`, or the Debian
# package, which installs under /usr).
function(dravik_install_completion shell file name)
  set(dir ${CMAKE_INSTALL_DATADIR}/${DRAVIK_COMPLETION_${shell}_DIR})
  if(NOT DEFINED DRAVIK_COMPLETION_${shell}_USR_DIR)
    install(FILES ${file} DESTINATION ${dir} RENAME ${name})
    return()
  endif()
  set(usr_dir ${CMAKE_INSTALL_DATADIR}/${DRAVIK_COMPLETION_${shell}_USR_DIR})
  if(IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
    message(FATAL_ERROR "the ${shell} completion file needs a data directory relative to the prefix")
  endif()
  install(CODE "
    string(REGEX REPLACE \"/+$\" \"\" dravik_prefix \"\${CMAKE_INSTALL_PREFIX}\")
    if(dravik_prefix STREQUAL \"/usr\")
      set(dravik_dir \"${usr_dir}\")
    else()
      set(dravik_dir \"${dir}\")
    endif()
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${dravik_dir}\" TYPE FILE
         FILES \"${file}\" RENAME \"${name}\")")
endfunction()

# dravik's scripts, each in its shell's folder.
function(dravik_install_completion_scripts)
  foreach(shell IN LISTS DRAVIK_COMPLETION_SHELLS)
    dravik_install_completion(${shell} ${DRAVIK_COMPLETION_SCRIPT_DIR}/${DRAVIK_COMPLETION_${shell}_FILE}
                              ${DRAVIK_COMPLETION_${shell}_FILE})
  endforeach()
endfunction()
