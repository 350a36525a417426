# The filter engine: plain C++ over premultiplied RGBA images (no Windows,
# no header of the library), unit-tested natively. The reading of a
# <filter>'s attribute text and of the filter property's functions into
# the engine's records is here too (filter_reading, filter_attributes,
# filter_functions, length_text, number_text); the library reaches it
# only through lunasvg_hooks/, and the engine is built
# into lunasvg with those hooks (top CMakeLists.txt).
set(DORPANE_FILTER_ENGINE_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/filter_image.cpp ${CMAKE_CURRENT_LIST_DIR}/blur.cpp
    ${CMAKE_CURRENT_LIST_DIR}/combine.cpp ${CMAKE_CURRENT_LIST_DIR}/color.cpp
    ${CMAKE_CURRENT_LIST_DIR}/morphology.cpp ${CMAKE_CURRENT_LIST_DIR}/lighting.cpp
    ${CMAKE_CURRENT_LIST_DIR}/convolve.cpp ${CMAKE_CURRENT_LIST_DIR}/displace.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tile.cpp ${CMAKE_CURRENT_LIST_DIR}/turbulence.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filter_graph.cpp ${CMAKE_CURRENT_LIST_DIR}/number_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/length_text.cpp ${CMAKE_CURRENT_LIST_DIR}/filter_attributes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/user_space.cpp ${CMAKE_CURRENT_LIST_DIR}/layer_pixels.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filter_reading.cpp ${CMAKE_CURRENT_LIST_DIR}/filter_functions.cpp)
