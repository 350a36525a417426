# The filter engine: plain C++ over premultiplied RGBA images (no Windows),
# unit-tested natively; and the functions our lunasvg patches call:
# svg_filter.cpp, which reads the library's <filter> elements for the engine,
# and ../user_language.cpp. All are built into lunasvg (top CMakeLists.txt).
set(DORPANE_FILTER_ENGINE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/filter_image.cpp ${CMAKE_CURRENT_LIST_DIR}/blur.cpp
    ${CMAKE_CURRENT_LIST_DIR}/combine.cpp ${CMAKE_CURRENT_LIST_DIR}/color.cpp
    ${CMAKE_CURRENT_LIST_DIR}/morphology.cpp ${CMAKE_CURRENT_LIST_DIR}/lighting.cpp
    ${CMAKE_CURRENT_LIST_DIR}/convolve.cpp ${CMAKE_CURRENT_LIST_DIR}/displace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tile.cpp ${CMAKE_CURRENT_LIST_DIR}/turbulence.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filter_graph.cpp ${CMAKE_CURRENT_LIST_DIR}/number_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/length_text.cpp)
set(DORPANE_LUNASVG_HOOK_SOURCES ${CMAKE_CURRENT_LIST_DIR}/svg_filter.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/../user_language.cpp)
