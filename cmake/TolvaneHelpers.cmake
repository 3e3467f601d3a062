# One place that registers a GoogleTest file as a ctest test.
function(tolvane_add_gtest source)
  get_filename_component(name ${source} NAME_WE)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE tolvane::core tolvane::samples GTest::gtest GTest::gtest_main
                        tolvane_warnings ${ARGN})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
