# The renderer process and its pool. Natively: the pool's decisions. Under
# Wine: the pool with the renderer program's test build (the fault hooks
# compiled in), which the pool looks for beside the module that holds it
# (here this test program, so it is built into the test renderers' folder).
if(WIN32)
  add_executable(renderer_pool_tests renderer/renderer_pool_test.cpp
                                     renderer/renderer_processes.cpp common/hostile_files.cpp
                                     common/encoded_text.cpp common/png_picture.cpp
                                     common/scaling_families.cpp)
  target_link_libraries(renderer_pool_tests PRIVATE dorpane_renderers gtest_main z)
  set_target_properties(renderer_pool_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                                       ${DORPANE_TEST_RENDERERS})
  add_dependencies(renderer_pool_tests dorpane_renderer_test)
  if(TARGET dorpane_renderer64)
    add_dependencies(renderer_pool_tests dorpane_renderer64)
  endif()
  dorpane_warnings(renderer_pool_tests)
  add_test(NAME renderer_pool_tests COMMAND renderer_pool_tests)
  # Through the built plug-in, loaded by path as the host loads it: a copy of
  # it beside the test renderers, and the shipped one for what the shipped
  # renderer must not do.
  set(test_plugin ${DORPANE_TEST_RENDERERS}/$<TARGET_FILE_NAME:dorpane>)
  add_custom_target(dorpane_beside_test_renderers ALL
                    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:dorpane>
                            ${test_plugin})
  add_dependencies(dorpane_beside_test_renderers dorpane)
  add_executable(renderer_plugin_tests renderer/renderer_plugin_test.cpp
                                       renderer/renderer_processes.cpp plugin/plugin_library.cpp
                                       plugin/screen.cpp windows/temp_folder.cpp common/hostile_files.cpp
                                       common/encoded_text.cpp common/png_picture.cpp
                                       common/window_capture.cpp)
  target_compile_definitions(renderer_plugin_tests PRIVATE
                             "DORPANE_PLUGIN_PATH=L\"Z:${test_plugin}\""
                             "DORPANE_SHIPPED_PLUGIN_PATH=L\"Z:$<TARGET_FILE:dorpane>\""
                             "DORPANE_FAULT_RENDERERS=L\"Z:${DORPANE_TEST_RENDERERS}/faults\"")
  target_include_directories(renderer_plugin_tests PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(renderer_plugin_tests PRIVATE gtest_main gdi32 user32 z)
  # The host's user-interface thread has a 1 MB stack.
  target_link_options(renderer_plugin_tests PRIVATE -Wl,--stack,1048576)
  add_dependencies(renderer_plugin_tests dorpane dorpane_renderer dorpane_beside_test_renderers
                   dorpane_renderer_test dorpane_renderer_exits dorpane_renderer_unverified
                   dorpane_renderer_mismatch dorpane_renderer_no-desktop)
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
  add_executable(sandbox_parts_tests renderer/sandbox_parts_test.cpp)
  target_link_libraries(sandbox_parts_tests PRIVATE dorpane_sandbox_parts gtest_main)
  dorpane_warnings(sandbox_parts_tests)
  add_test(NAME sandbox_parts_tests COMMAND sandbox_parts_tests)
endif()
