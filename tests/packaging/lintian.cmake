# SPDX-License-Identifier: MIT
# Runs lintian on the Debian package that the packaging.deb test left in SCRATCH: no error and no
# warning may remain.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
skip_without_tool(LINTIAN lintian)
file(GLOB debs ${SCRATCH}/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one .deb in ${SCRATCH}, found: ${debs}")
endif()
execute_process(COMMAND ${LINTIAN} --fail-on error,warning ${debs}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
# lintian's remark about running as root is no finding about the package.
string(REGEX REPLACE "running with root privileges is not recommended!\n?" "" err "${err}")
if(NOT rc EQUAL 0 OR out MATCHES "(^|\n)[EW]: ")
  message(FATAL_ERROR "lintian ${debs} (status ${rc}):\n${out}${err}")
endif()
message(STATUS "lintian: ${out}${err}")
