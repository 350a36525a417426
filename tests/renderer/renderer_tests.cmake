# The renderer process and its pool. Natively: the pool's decisions. Under
# Wine: the pool with the real renderer program, which the pool looks for
# beside the module that holds it (here this test program, so it is built
# into the plug-in's folder).
if(WIN32)
  add_executable(renderer_pool_tests renderer/renderer_pool_test.cpp
                                     renderer/renderer_processes.cpp common/hostile_files.cpp
                                     common/encoded_text.cpp)
  target_link_libraries(renderer_pool_tests PRIVATE dorpane_renderer_client gtest_main z)
  set_target_properties(renderer_pool_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                       ${PROJECT_BINARY_DIR}/plugin)
  add_dependencies(renderer_pool_tests dorpane_renderer)
  if(TARGET dorpane_renderer64)
    add_dependencies(renderer_pool_tests dorpane_renderer64)
  endif()
  dorpane_warnings(renderer_pool_tests)
  add_test(NAME renderer_pool_tests COMMAND renderer_pool_tests)
  # Through the built plug-in, loaded by path as the host loads it.
  add_executable(renderer_plugin_tests renderer/renderer_plugin_test.cpp
                                       renderer/renderer_processes.cpp plugin/plugin_library.cpp
                                       plugin/screen.cpp common/window_capture.cpp
                                       windows/temp_folder.cpp common/hostile_files.cpp
                                       common/encoded_text.cpp)
  target_compile_definitions(renderer_plugin_tests PRIVATE
                             "DORPANE_PLUGIN_PATH=L\"Z:$<TARGET_FILE:dorpane>\"")
  target_include_directories(renderer_plugin_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(renderer_plugin_tests PRIVATE gtest_main gdi32 user32 z)
  # The host's user-interface thread has a 1 MB stack.
  target_link_options(renderer_plugin_tests PRIVATE -Wl,--stack,1048576)
  add_dependencies(renderer_plugin_tests dorpane dorpane_renderer)
  if(TARGET dorpane_renderer64)
    add_dependencies(renderer_plugin_tests dorpane_renderer64)
  endif()
  dorpane_warnings(renderer_plugin_tests)
  add_test(NAME renderer_plugin_tests COMMAND renderer_plugin_tests)
  # The renderer programs in the plug-in's folder, as Windows reads them.
  set(renderers $<TARGET_FILE:dorpane_renderer>)
  if(TARGET dorpane_renderer64)
    list(APPEND renderers ${PROJECT_BINARY_DIR}/plugin/dorpane-render64.exe)
  endif()
  add_test(NAME renderer_pe_check
           COMMAND python3 ${CMAKE_CURRENT_SOURCE_DIR}/pe/check_pe.py ${renderers})
else()
  add_executable(renderer_policy_tests renderer/renderer_policy_test.cpp)
  target_link_libraries(renderer_policy_tests PRIVATE dorpane_renderer_policy gtest_main)
  dorpane_warnings(renderer_policy_tests)
  add_test(NAME renderer_policy_tests COMMAND renderer_policy_tests)
endif()
