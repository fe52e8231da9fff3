# SPDX-License-Identifier: MIT
# Profile-guided optimisation (DRAVIK_PGO). A build of its own, in pgo/train under this one and
# instrumented, runs dravik json-to-flags over a typical configuration and large documents
# (tools/pgo_train.cpp); the library and the front end of this build are then compiled with what
# those runs counted. The grammar walk is a long chain of branches whose layout the compiler can
# only guess without counts. Included after the targets are defined.

if(CMAKE_CROSSCOMPILING)
  message(FATAL_ERROR "DRAVIK_PGO runs the instrumented program at build time, which a cross build cannot")
endif()
get_property(dravik_pgo_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
if(dravik_pgo_multi_config)
  message(FATAL_ERROR "DRAVIK_PGO needs a single-configuration generator")
endif()
if(NOT DRAVIK_BUILD_PROGRAMS)
  message(FATAL_ERROR "DRAVIK_PGO trains on the dravik program, so it needs DRAVIK_BUILD_PROGRAMS")
endif()
if(DRAVIK_SANITIZE OR DRAVIK_FUZZ)
  message(FATAL_ERROR "DRAVIK_PGO is for optimised builds, not with DRAVIK_SANITIZE or DRAVIK_FUZZ")
endif()

set(dravik_pgo_dir ${PROJECT_BINARY_DIR}/pgo)
set(dravik_pgo_train_dir ${dravik_pgo_dir}/train)
set(dravik_pgo_stamp ${dravik_pgo_dir}/trained.stamp)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC writes its counters beside each object of the instrumented build and reads them beside each
  # object of this one; the two builds lay their objects out alike, so the training step copies
  # them across. Code that no training run reached is optimised as usual.
  set(dravik_pgo_generate -fprofile-generate -fprofile-update=atomic)
  set(dravik_pgo_use -fprofile-use -fprofile-partial-training -Wno-missing-profile)
  set(dravik_pgo_collect --gcda ${dravik_pgo_train_dir} ${PROJECT_BINARY_DIR})
  set(dravik_pgo_merge "")
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Clang writes raw profiles, merged into one file that the compiler reads.
  string(REGEX MATCH "^[0-9]+" dravik_clang_major "${CMAKE_CXX_COMPILER_VERSION}")
  find_program(DRAVIK_LLVM_PROFDATA NAMES llvm-profdata-${dravik_clang_major} llvm-profdata
               DOC "llvm-profdata of the Clang that builds dravik (Debian package llvm-${dravik_clang_major})")
  if(NOT DRAVIK_LLVM_PROFDATA)
    message(FATAL_ERROR "DRAVIK_PGO with Clang needs llvm-profdata: install the Debian package llvm-${dravik_clang_major}")
  endif()
  set(dravik_pgo_raw ${dravik_pgo_dir}/raw)
  set(dravik_pgo_profile ${dravik_pgo_dir}/dravik.profdata)
  set(dravik_pgo_generate -fprofile-generate=${dravik_pgo_raw})
  set(dravik_pgo_use -fprofile-use=${dravik_pgo_profile} -Wno-profile-instr-unprofiled -Wno-profile-instr-out-of-date)
  set(dravik_pgo_collect "")
  set(dravik_pgo_merge
    COMMAND ${DRAVIK_LLVM_PROFDATA} merge -output=${dravik_pgo_profile} ${dravik_pgo_raw})
else()
  message(FATAL_ERROR "DRAVIK_PGO supports GCC and Clang, not ${CMAKE_CXX_COMPILER_ID}")
endif()

# The instrumented build: the same sources and settings, the programs only. It is built whenever
# this one is, which does nothing when no source changed. Under make it runs as a sub-make, which
# shares the jobs of the make above it.
if(CMAKE_GENERATOR MATCHES "Make")
  set(dravik_pgo_build "$(MAKE)" dravik)
else()
  set(dravik_pgo_build ${CMAKE_COMMAND} --build <BINARY_DIR> --target dravik)
endif()
string(TOUPPER "${CMAKE_BUILD_TYPE}" dravik_pgo_config)
list(JOIN dravik_pgo_generate " " dravik_pgo_generate_flags)
include(ExternalProject)
ExternalProject_Add(dravik_pgo_instrumented
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${dravik_pgo_train_dir}
  CMAKE_ARGS
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
    -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
    "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS} ${dravik_pgo_generate_flags}"
    "-DCMAKE_CXX_FLAGS_${dravik_pgo_config}=${CMAKE_CXX_FLAGS_${dravik_pgo_config}}"
    "-DCMAKE_EXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}"
    -DDRAVIK_PGO=OFF
    -DDRAVIK_BUILD_TESTS=OFF
    -DDRAVIK_BUILD_BENCHMARKS=OFF
    -DDRAVIK_BUILD_EXAMPLES=OFF
    -DDRAVIK_PACKAGE=OFF
    -DDRAVIK_INSTALL=OFF
    -DDRAVIK_HARDENING=${DRAVIK_HARDENING}
    -DDRAVIK_STATIC_RUNTIME=${DRAVIK_STATIC_RUNTIME}
  BUILD_COMMAND ${dravik_pgo_build}
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${dravik_pgo_train_dir}/dravik
  INSTALL_COMMAND ""
  EXCLUDE_FROM_ALL ON)

add_executable(dravik_pgo_train ${PROJECT_SOURCE_DIR}/tools/pgo_train.cpp)
target_compile_options(dravik_pgo_train PRIVATE ${dravik_warnings})

# Trains again whenever the instrumented program changed.
add_custom_command(
  OUTPUT ${dravik_pgo_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${dravik_pgo_dir}/raw
  COMMAND dravik_pgo_train ${dravik_pgo_train_dir}/dravik ${PROJECT_SOURCE_DIR}/examples/config.json
          ${dravik_pgo_dir}/documents ${dravik_pgo_collect}
  ${dravik_pgo_merge}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${dravik_pgo_dir}/documents
  COMMAND ${CMAKE_COMMAND} -E touch ${dravik_pgo_stamp}
  DEPENDS dravik_pgo_instrumented ${dravik_pgo_train_dir}/dravik dravik_pgo_train
  COMMENT "Training the profile-guided build"
  VERBATIM)
add_custom_target(dravik_pgo_profile DEPENDS ${dravik_pgo_stamp})

# The code the training runs: the library's objects, the front end and the program's main. Their
# objects are compiled again after each training.
foreach(target dravik_objects dravik_cli dravik)
  target_compile_options(${target} PRIVATE ${dravik_pgo_use})
  add_dependencies(${target} dravik_pgo_profile)
  get_target_property(sources ${target} SOURCES)
  set_property(SOURCE ${sources} TARGET_DIRECTORY ${target} APPEND PROPERTY OBJECT_DEPENDS ${dravik_pgo_stamp})
endforeach()
