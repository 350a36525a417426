# The filter engine: plain C++ over premultiplied RGBA images (no Windows),
# and svg_filter.cpp, which reads the library's <filter> elements for it.
# Built into lunasvg (see the top CMakeLists.txt); unit-tested natively.
set(DORPANE_FILTER_ENGINE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/filter_image.cpp ${CMAKE_CURRENT_LIST_DIR}/blur.cpp
    ${CMAKE_CURRENT_LIST_DIR}/combine.cpp ${CMAKE_CURRENT_LIST_DIR}/color.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filter_graph.cpp)
set(DORPANE_FILTER_GLUE_SOURCES ${CMAKE_CURRENT_LIST_DIR}/svg_filter.cpp)
