# Cross-build for 32-bit x86 Windows with Debian's mingw-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(DORPANE_TRIPLET i686-w64-mingw32)
# Without these, i686 gcc keeps floats on the x87 stack with excess precision,
# and fitting, zoom and the rasterizer come out different from the 64-bit
# build. They apply to every target and to lunasvg and plutovg as well.
set(DORPANE_ARCH_FLAGS "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
