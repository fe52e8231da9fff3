# SPDX-License-Identifier: MIT
# The manual page passes mandoc's lint at style level. A cross-reference to a page that is not
# installed on this machine (yt-dlp(1) on a build host) is not a fault of the page and is let through.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
skip_without_tool(MANDOC mandoc)

execute_process(COMMAND ${MANDOC} -T lint -W style ${PAGE}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc GREATER 1)
  message(FATAL_ERROR "mandoc failed (${rc}):\n${out}${err}")
endif()
string(REGEX REPLACE "[^\n]*referenced manual not found[^\n]*\n?" "" out "${out}")
# mandoc also remarks on an outdated whatis database of the host; that is no message about the page.
string(REGEX REPLACE "[^\n]*outdated mandoc.db[^\n]*\n?" "" out "${out}")
string(REGEX REPLACE "[^\n]*outdated mandoc.db[^\n]*\n?" "" err "${err}")
if(NOT out STREQUAL "" OR NOT err STREQUAL "")
  message(FATAL_ERROR "mandoc -T lint reports:\n${out}${err}")
endif()
