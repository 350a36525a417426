# The client side of the renderer process. The pool's decisions that need
# no process are built natively too, for unit tests.
add_library(dorpane_renderer_policy STATIC ${CMAKE_CURRENT_LIST_DIR}/renderer_policy.cpp)
target_include_directories(dorpane_renderer_policy PUBLIC ${PROJECT_SOURCE_DIR})
dorpane_warnings(dorpane_renderer_policy)
# The sandbox's parts and the verdict on a renderer's report of them, which
# the renderer program shares.
add_library(dorpane_sandbox_parts STATIC ${PROJECT_SOURCE_DIR}/renderer/sandbox_parts.cpp)
target_include_directories(dorpane_sandbox_parts PUBLIC ${PROJECT_SOURCE_DIR})
dorpane_warnings(dorpane_sandbox_parts)
if(WIN32)
  add_library(dorpane_renderers STATIC ${CMAKE_CURRENT_LIST_DIR}/renderer_process.cpp
                                             ${CMAKE_CURRENT_LIST_DIR}/renderer_link.cpp
                                             ${CMAKE_CURRENT_LIST_DIR}/renderer_pool.cpp
                                             ${CMAKE_CURRENT_LIST_DIR}/renderer_sandbox.cpp
                                             ${CMAKE_CURRENT_LIST_DIR}/section_security.cpp
                                             ${CMAKE_CURRENT_LIST_DIR}/file_key.cpp)
  target_link_libraries(dorpane_renderers PUBLIC dorpane_renderer_policy dorpane_sandbox_parts
                                                 dorpane_raster gdi32 user32 bcrypt)
  dorpane_warnings(dorpane_renderers)
endif()
