# SPDX-License-Identifier: MIT
# Helpers shared by the packaging test scripts.

# Fails unless the tool in variable `var` was found; names the Debian package that provides it.
function(require_tool var package)
  if(NOT ${var} OR NOT EXISTS "${${var}}")
    message(FATAL_ERROR "${var} not found (\"${${var}}\"): install the Debian package ${package}")
  endif()
endfunction()

# Ends the calling test script with a line that its test's SKIP_REGULAR_EXPRESSION takes for a
# skip, unless the tool in variable `var` was found; names the Debian package that provides it. For
# tools that only some checks need: a build needs nothing but the compiler, CMake and its generator.
macro(skip_without_tool var package)
  if(NOT ${var} OR NOT EXISTS "${${var}}")
    message("SKIPPED: ${var} not found: install the Debian package ${package} to run this test")
    return()
  endif()
endmacro()

# Runs a command and fails the test with its output when it exits with a status other than 0.
function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " line "${ARGV}")
    message(FATAL_ERROR "command failed (${rc}): ${line}\n${out}\n${err}")
  endif()
endfunction()

# Runs `program` with standard input from `input` and compares standard output with the file
# `expected`, byte for byte.
function(expect_output program input expected)
  execute_process(COMMAND ${program} ${ARGN} INPUT_FILE ${input}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  file(READ ${expected} want)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL want)
    message(FATAL_ERROR "${program} ${ARGN} < ${input}: status ${rc}\n"
                        "--- expected\n${want}--- got\n${out}--- standard error\n${err}")
  endif()
endfunction()
