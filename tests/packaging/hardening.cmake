# SPDX-License-Identifier: MIT
# Checks the hardening of the build with readelf (Debian package binutils).
#
# With -DPROGRAM=<executable>: position-independent, full RELRO, stack protector.
# With -DPROBE=<static library of fortify_probe.cpp> -DFORTIFY=0|1: when FORTIFY says that
# _FORTIFY_SOURCE applies to this build, the probe compiled with the project's flags must call a
# checking function (__memcpy_chk). The program itself proves nothing either way: fortified calls
# appear only where the compiler cannot see that a call is safe.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
require_tool(READELF binutils)

function(readelf out file)
  execute_process(COMMAND "${READELF}" ${ARGN} "${file}" OUTPUT_VARIABLE text RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "readelf ${ARGN} failed on ${file}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

if(DEFINED PROBE)
  if(NOT FORTIFY)
    message(STATUS "fortification does not apply to this build (a Debug or sanitizer build)")
    return()
  endif()
  readelf(symbols ${PROBE} --syms -W)
  if(NOT symbols MATCHES "__memcpy_chk")
    message(FATAL_ERROR "the probe compiled with the project's flags calls no __memcpy_chk: "
                        "_FORTIFY_SOURCE is not in effect")
  endif()
  message(STATUS "${PROBE}: fortified")
  return()
endif()

set(failures "")
readelf(header ${PROGRAM} -h -W)
if(NOT header MATCHES "Type:[ \t]+DYN")
  list(APPEND failures "not a position-independent executable (ELF type is not DYN)")
endif()
readelf(dynamic ${PROGRAM} -d -W)
if(NOT dynamic MATCHES "\\(BIND_NOW\\)" AND NOT dynamic MATCHES "\\(FLAGS_1\\)[^\n]*NOW")
  list(APPEND failures "no BIND_NOW: RELRO is only partial")
endif()
if(NOT dynamic MATCHES "\\(FLAGS_1\\)[^\n]*PIE")
  list(APPEND failures "FLAGS_1 does not carry PIE")
endif()
readelf(segments ${PROGRAM} -l -W)
if(NOT segments MATCHES "GNU_RELRO")
  list(APPEND failures "no GNU_RELRO segment")
endif()
readelf(symbols ${PROGRAM} --syms -W)
if(NOT symbols MATCHES "__stack_chk_fail")
  list(APPEND failures "no stack protector (__stack_chk_fail is not referenced)")
endif()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "${PROGRAM} is not hardened:\n  ${text}")
endif()
message(STATUS "${PROGRAM}: PIE, full RELRO, stack protector")
