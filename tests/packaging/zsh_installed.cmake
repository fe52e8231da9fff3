# SPDX-License-Identifier: MIT
# Installs the build into ROOT as it would be installed into /usr, the prefix of the Debian
# package, and asks an interactive zsh with compinit to complete `dravik `: it must offer the
# subcommands. zsh keeps its own function path, each directory looked up under ROOT first, so the
# completion is found only where this zsh itself looks.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
skip_without_tool(ZSH zsh)

file(REMOVE_RECURSE ${ROOT})
set(config_args)
if(CONFIG)
  set(config_args --config ${CONFIG})
endif()
set(ENV{DESTDIR} ${ROOT})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr ${config_args})
unset(ENV{DESTDIR})

execute_process(COMMAND ${ZSH} -f ${DRIVER} installed ${ROOT} "dravik "
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc TIMEOUT 60)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the zsh driver failed (${rc}; 2 means that zsh did not answer):\n${out}${err}")
endif()
set(missing)
foreach(command completion flags-to-json help json-to-flags)
  if(NOT out MATCHES "list=[^\n]*${command}")
    list(APPEND missing ${command})
  endif()
endforeach()
if(missing)
  file(GLOB_RECURSE installed RELATIVE ${ROOT} ${ROOT}/usr/share/zsh/*)
  message(FATAL_ERROR "zsh does not offer ${missing} for `dravik <Tab>`. It showed:\n${out}\n"
                      "Installed for zsh: ${installed}")
endif()
