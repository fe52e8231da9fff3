# SPDX-License-Identifier: MIT
# Builds tests/consumer against the staged installation, by find_package (MODE cmake) or by a plain
# compiler command with the flags from pkg-config (MODE pkgconfig), or with the dravik source tree
# as a subproject (MODE subdirectory), and runs it on INPUT.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)

file(REMOVE_RECURSE ${BINARY_DIR})
file(MAKE_DIRECTORY ${BINARY_DIR})
separate_arguments(extra_flags UNIX_COMMAND "${CXX_FLAGS}")

set(type_args)
if(BUILD_TYPE)
  set(type_args -DCMAKE_BUILD_TYPE=${BUILD_TYPE})
endif()
set(configure ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_SHARED_LINKER_FLAGS=${CXX_FLAGS}" ${type_args})

if(MODE STREQUAL "cmake")
  run(${configure} -DCMAKE_PREFIX_PATH=${STAGE} -DDRAVIK_WANTED_VERSION=${VERSION}
      -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
  # The package must come from the staging area, not from anything installed on this machine.
  file(STRINGS ${BINARY_DIR}/CMakeCache.txt found REGEX "^dravik_DIR:")
  if(NOT found STREQUAL "dravik_DIR:PATH=${STAGE}/${LIBDIR}/cmake/dravik")
    message(FATAL_ERROR "find_package(dravik) found ${found}, not the staged package in ${STAGE}")
  endif()
  run(${CMAKE_COMMAND} --build ${BINARY_DIR})
  set(program ${BINARY_DIR}/dravik_consumer)
elseif(MODE STREQUAL "pkgconfig")
  skip_without_tool(PKG_CONFIG pkgconf)
  set(ENV{PKG_CONFIG_PATH} ${STAGE}/${LIBDIR}/pkgconfig)
  execute_process(COMMAND ${PKG_CONFIG} --modversion dravik OUTPUT_VARIABLE version
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0 OR NOT version STREQUAL VERSION)
    message(FATAL_ERROR "pkg-config --modversion dravik: '${version}' (${rc}), expected ${VERSION}\n${err}")
  endif()
  # Any library of libdravik's own would show up with --static (for a static archive); it needs
  # none but the C++ runtime, which the compiler adds.
  execute_process(COMMAND ${PKG_CONFIG} --cflags --libs --static dravik OUTPUT_VARIABLE flags
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config --cflags --libs --static dravik failed:\n${err}")
  endif()
  string(REGEX MATCHALL "(^| )-l[^ ]+" libs "${flags}")
  string(STRIP "${libs}" libs)
  if(NOT libs STREQUAL "-ldravik")
    message(FATAL_ERROR "pkg-config gives '${flags}': libraries other than -ldravik, or none")
  endif()
  # The paths in dravik.pc are relative to the file; they must lead into the staging area.
  foreach(var includedir libdir)
    execute_process(COMMAND ${PKG_CONFIG} --variable=${var} dravik OUTPUT_VARIABLE dir
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(REAL_PATH "${dir}" real)
    file(REAL_PATH "${STAGE}" stage_real)
    string(FIND "${real}/" "${stage_real}/" at)
    if(NOT at EQUAL 0 OR NOT IS_DIRECTORY "${real}")
      message(FATAL_ERROR "dravik.pc: ${var} is '${dir}', not a directory in ${STAGE}")
    endif()
  endforeach()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  if(SHARED)
    list(APPEND flags -Wl,-rpath,${STAGE}/${LIBDIR})
  endif()
  set(program ${BINARY_DIR}/dravik_consumer)
  run(${CXX} -std=c++20 ${extra_flags} ${SOURCE_DIR}/main.cpp ${flags} -o ${program})
elseif(MODE STREQUAL "subdirectory")
  # The tests and benchmarks are not looked for, let alone built: configuring must work without
  # GoogleTest and Google Benchmark.
  run(${configure} -DDRAVIK_SOURCE_DIR=${DRAVIK_SOURCE_DIR} -DBUILD_SHARED_LIBS=${SHARED}
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
  run(${CMAKE_COMMAND} --build ${BINARY_DIR} --parallel)
  set(program ${BINARY_DIR}/dravik_consumer)
  # Only what the consumer links is built: its own program and libdravik, no other program or
  # library of dravik's.
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${BINARY_DIR} ${BINARY_DIR}/*)
  list(FILTER files EXCLUDE REGEX "(^|/)CMakeFiles/")
  set(unexpected)
  foreach(file IN LISTS files)
    if(IS_SYMLINK ${BINARY_DIR}/${file})
      continue()
    endif()
    file(READ ${BINARY_DIR}/${file} magic LIMIT 8 HEX)
    # ELF files and ar archives
    if(magic MATCHES "^7f454c46" OR magic STREQUAL "213c617263683e0a")
      if(NOT file MATCHES "^(dravik_consumer|dravik/libdravik\\.(a|so[.0-9]*))$")
        list(APPEND unexpected ${file})
      endif()
    endif()
  endforeach()
  if(unexpected)
    list(JOIN unexpected "\n  " text)
    message(FATAL_ERROR "building the consumer also built:\n  ${text}")
  endif()
else()
  message(FATAL_ERROR "MODE must be cmake, pkgconfig or subdirectory, not '${MODE}'")
endif()

expect_output(${program} ${INPUT} ${EXPECTED})
