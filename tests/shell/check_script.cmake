# SPDX-License-Identifier: MIT
# Checks one generated completion script (cmake -P):
#   SCRIPT      the generated file, as installed
#   PROGRAM     with SHELL_NAME: `PROGRAM completion SHELL_NAME` must write exactly SCRIPT
#   CHECK       or instead: a command, its words separated by '|', that checks SCRIPT's syntax with
#               the script's path appended; skipped when its program is not installed
cmake_minimum_required(VERSION 3.25)
if(NOT DEFINED SCRIPT)
  message(FATAL_ERROR "check_script.cmake needs -DSCRIPT=...")
endif()
file(READ ${SCRIPT} script)

if(DEFINED PROGRAM)
  execute_process(COMMAND ${PROGRAM} completion ${SHELL_NAME} OUTPUT_VARIABLE written RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT written STREQUAL script)
    message(FATAL_ERROR "${SCRIPT} is not what `dravik completion ${SHELL_NAME}` writes (status ${rc})")
  endif()
  return()
endif()

string(REPLACE "|" ";" command "${CHECK}")
list(GET command 0 tool)
find_program(tool_path ${tool})
if(NOT tool_path)
  message("SKIPPED: ${tool} is not installed (Debian package ${tool}), so ${SCRIPT} is not checked")
  return()
endif()
list(REMOVE_AT command 0)
execute_process(COMMAND ${tool_path} ${command} ${SCRIPT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${tool} finds fault with ${SCRIPT} (status ${rc}):\n${out}")
endif()
