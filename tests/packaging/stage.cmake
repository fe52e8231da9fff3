# SPDX-License-Identifier: MIT
# A fresh installation of the build tree into STAGE, which the consumer tests build against.
include(${CMAKE_CURRENT_LIST_DIR}/common.cmake)
file(REMOVE_RECURSE ${STAGE})
set(config_args)
if(CONFIG)
  set(config_args --config ${CONFIG})
endif()
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE} ${config_args})
