# One test program from many GoogleTest files, each test a ctest test of its
# own. A program per area would link the core (and, for the widget tests, Qt)
# once per file: one program links it once, and the headers every file
# includes are compiled once, ahead.
function(tolvane_add_test_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES;PRECOMPILE")
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES} tolvane_warnings)
  target_precompile_headers(${name} PRIVATE ${arg_PRECOMPILE})
  # The tests' own code is checked, not timed: unoptimised and without debug
  # information it compiles in a third of the time, and the code under test
  # keeps its build's options (a failure names the test and its line anyway).
  target_compile_options(${name} PRIVATE -O0 -g0)
  # Six files compiled as one: the templates the files share (GoogleTest's,
  # the JSON library's, Qt's) are made once per six files, not once per file,
  # which halves the time the tests take to build. Names a test file keeps to
  # itself must therefore differ from those of the other test files.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 6)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# Sources write `#include "trainer/Records.h"` and the like. A target that had
# the project root as include folder would reach every module's headers, so
# each folder gets an include folder of its own in the build tree, holding one
# link named after the folder that points at the source folder. A target sees
# that include folder and those of the targets it links, and nothing else: an
# include of a module above it finds no file. (A quoted include also looks in
# the including file's own folder, which holds no module folders.)
function(tolvane_expose_folder target folder)
  set(root ${PROJECT_BINARY_DIR}/include/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# One layer of the core: a static library of folder/*.cpp, tolvane::NAME,
# linking only the layers given after DEPENDS (all below it).
function(tolvane_add_layer name folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "DEPENDS")
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  add_library(tolvane_${name} STATIC ${sources})
  add_library(tolvane::${name} ALIAS tolvane_${name})
  tolvane_expose_folder(tolvane_${name} ${folder})
  target_link_libraries(tolvane_${name} PUBLIC ${arg_DEPENDS} PRIVATE tolvane_warnings)
endfunction()
