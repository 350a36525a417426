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
