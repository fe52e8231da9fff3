# Hardening as distributions build their packages: stack protector, fortified libc calls in
# optimised builds, position-independent executables and full RELRO. Set for the whole tree before
# any target is defined, so the library, the executable and the test programs all get it.
#
# Run as a script (cmake -DREADELF=... -DBINARY=... -DFORTIFY=ON|OFF -DCOMMANDS=<compile commands>
# -P Hardening.cmake) it checks a built executable instead; the hardening_check test does that with
# the dravik binary.

if(CMAKE_SCRIPT_MODE_FILE)
  function(dravik_readelf out)
    execute_process(COMMAND "${READELF}" ${ARGN} "${BINARY}" OUTPUT_VARIABLE text RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "readelf ${ARGN} failed on ${BINARY}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
  endfunction()

  set(failures "")
  dravik_readelf(header -h -W)
  if(NOT header MATCHES "Type:[ \t]+DYN")
    list(APPEND failures "not a position-independent executable (ELF type is not DYN)")
  endif()
  dravik_readelf(dynamic -d -W)
  if(NOT dynamic MATCHES "\\(BIND_NOW\\)" AND NOT dynamic MATCHES "\\(FLAGS_1\\)[^\n]*NOW")
    list(APPEND failures "no BIND_NOW: RELRO is only partial")
  endif()
  if(NOT dynamic MATCHES "\\(FLAGS_1\\)[^\n]*PIE")
    list(APPEND failures "FLAGS_1 does not carry PIE")
  endif()
  dravik_readelf(segments -l -W)
  if(NOT segments MATCHES "GNU_RELRO")
    list(APPEND failures "no GNU_RELRO segment")
  endif()
  dravik_readelf(symbols --syms -W)
  if(NOT symbols MATCHES "__stack_chk_fail")
    list(APPEND failures "no stack protector (__stack_chk_fail is not referenced)")
  endif()
  # Fortified calls (__memcpy_chk and the like) appear only where the compiler could not prove a
  # call safe, so their absence proves nothing: check how the sources were compiled instead.
  if(FORTIFY)
    file(READ "${COMMANDS}" commands)
    string(REGEX MATCH "\"command\": \"[^\n]*src/cli/main\\.cpp" main_command "${commands}")
    if(NOT main_command MATCHES "-D_FORTIFY_SOURCE=2")
      list(APPEND failures "the executable was not compiled with -D_FORTIFY_SOURCE=2")
    endif()
  endif()
  if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "${BINARY} is not hardened:\n  ${text}")
  endif()
  message(STATUS "${BINARY}: PIE, full RELRO, stack protector")
  return()
endif()

include(CheckPIESupported)

option(DRAVIK_HARDENING "Build with stack protector, _FORTIFY_SOURCE, PIE and full RELRO" ON)

if(DRAVIK_HARDENING)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)

  add_compile_options(-fstack-protector-strong)
  # _FORTIFY_SOURCE needs optimisation to do anything, and the sanitizers check the same calls
  # more thoroughly on their own.
  set(dravik_fortify OFF)
  if(NOT DRAVIK_SANITIZE AND NOT DRAVIK_FUZZ)
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    set(dravik_fortify "$<NOT:$<CONFIG:Debug>>")
  endif()
  add_link_options(-Wl,-z,relro,-z,now)

  find_program(DRAVIK_READELF NAMES readelf)
  if(DRAVIK_BUILD_TESTS AND DRAVIK_READELF)
    add_test(NAME hardening_check
      COMMAND ${CMAKE_COMMAND} -DREADELF=${DRAVIK_READELF} -DBINARY=$<TARGET_FILE:dravik>
              -DFORTIFY=$<BOOL:${dravik_fortify}> -DCOMMANDS=${PROJECT_BINARY_DIR}/compile_commands.json
              -P ${CMAKE_CURRENT_LIST_FILE})
  endif()
endif()
