# SPDX-License-Identifier: MIT
# Hardening as distributions build their packages: stack protector, fortified libc calls in
# optimised builds, position-independent executables and full RELRO. Set for the whole tree before
# any target is defined, so the library, the programs and the test programs all get it. The tests in
# tests/packaging check the result in the built program and in a probe compiled with these flags.

include(CheckPIESupported)

option(DRAVIK_HARDENING "Build with stack protector, _FORTIFY_SOURCE, PIE and full RELRO" ON)

# Whether fortification applies: a generator expression, as it depends on the configuration.
set(dravik_fortify 0)
if(DRAVIK_HARDENING)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)

  add_compile_options(-fstack-protector-strong)
  # _FORTIFY_SOURCE needs optimisation to do anything, and the sanitizers check the same calls
  # more thoroughly on their own.
  if(NOT DRAVIK_SANITIZE AND NOT DRAVIK_FUZZ)
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    set(dravik_fortify "$<NOT:$<CONFIG:Debug>>")
  endif()
  add_link_options(-Wl,-z,relro,-z,now)
endif()
