# Shared part of the two mingw toolchains: compilers, search paths, static
# runtime, and Wine as the emulator that CTest runs the test programs with.
set(CMAKE_C_COMPILER ${DORPANE_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DORPANE_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${DORPANE_TRIPLET}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${DORPANE_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_C_FLAGS_INIT "${DORPANE_ARCH_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${DORPANE_ARCH_FLAGS}")
# libgcc, libstdc++ and winpthread go into the binaries: the host loads one
# file and nothing beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;64)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh;32)
endif()
