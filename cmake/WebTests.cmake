# The game's unit tests that need no window, built for the web and run under node (the machine's
# files visible through NODERAWFS). Drawing, the window, the URL opener's processes and the
# end-to-end tests that start the executable stay native.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/node --no-experimental-fetch)
file(GLOB _support CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
add_library(tovren_testsupport STATIC ${_support})
target_include_directories(tovren_testsupport PUBLIC ${PROJECT_SOURCE_DIR})
target_compile_options(tovren_testsupport PRIVATE ${TOVREN_WARNINGS})
target_link_libraries(tovren_testsupport PUBLIC tovren_core GTest::gtest)
target_compile_definitions(tovren_testsupport PUBLIC TOVREN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                           TOVREN_CONTENT_DIR="${PROJECT_SOURCE_DIR}/data" TOVREN_BINARY_DIR="${CMAKE_BINARY_DIR}")

# Like tovren_tests, less the files that cannot be built here: death tests (a page cannot fork),
# std::boyer_moore_horspool_searcher (missing from libc++ 13), and one that clang reads differently
# from GCC (a type used where a value is meant, which GCC accepts).
# What the web part of ./test runs, and all that tools/web/test.sh builds: the page's game for the
# browser test, these unit tests and the game under node that replays the golden runs; not the
# drive benchmark, which links for a minute and which nothing there runs.
add_custom_target(tovren_web_suite)
add_dependencies(tovren_web_suite tovren_web)

set(TOVREN_WEB_TEST_LINK -O1 CACHE STRING "Link flags for the web unit test programs, after the build's")
set(_native_only engine/content/per_engine_test.cpp engine/store/settings_test.cpp engine/core/engine_state_test.cpp
    game/services_ad_identifiers_test.cpp)
function(tovren_web_tests name dir)
  file(GLOB _src CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  foreach(_n ${_native_only})
    list(REMOVE_ITEM _src ${PROJECT_SOURCE_DIR}/tests/${_n})
  endforeach()
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_compile_options(${name} PRIVATE ${TOVREN_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARGN} tovren_testsupport GTest::gtest GTest::gmock GTest::gtest_main)
  # Linked at -O1, after the build's -O3: the code is the build's, compiled at its flags, and the
  # link leaves out the whole-program optimiser, which takes a minute and more of CPU for each test
  # program and wins less than that back in the tests' run. The page and the game under node that
  # replays the golden runs keep the build's link.
  target_link_options(${name} PRIVATE ${TOVREN_WEB_NODE_LINK} ${TOVREN_WEB_TEST_LINK})
  set_target_properties(${name} PROPERTIES SUFFIX .js)
  add_dependencies(tovren_web_suite ${name})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300
                       ENVIRONMENT "TOVREN_CONTENT=${PROJECT_SOURCE_DIR}/data")
endfunction()
tovren_web_tests(test_maths   tests/engine/maths   tovren_core)
tovren_web_tests(test_core    tests/engine/core    tovren_core tovren_alloccount)
tovren_web_tests(test_store   tests/engine/store   tovren_store)
tovren_web_tests(test_content tests/engine/content tovren_content)
tovren_web_tests(test_physics tests/engine/physics tovren_physics PkgConfig::BULLETPC)
tovren_web_tests(test_ui      tests/engine/ui      tovren_ui)
tovren_web_tests(test_vehicle tests/vehicle        tovren_vehicle)
tovren_web_tests(test_sdk     tests/sdk            tovren_sdk)
tovren_web_tests(test_game    tests/game           tovren_game)

# The golden runs, recorded by the desktop build, replay here to the same state hashes: both builds
# compute the same simulation (engine/maths, no contraction into fused multiply-add).
# The golden runs replay in the web game itself (under node), so the suite builds it too.
add_dependencies(tovren_web_suite tovren)
file(GLOB _golden CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/golden/*.rec)
foreach(_rec ${_golden})
  get_filename_component(_name ${_rec} NAME_WE)
  add_test(NAME GoldenRuns.ReplayInTheWebBuild.${_name}
           COMMAND /usr/bin/node ${PROJECT_SOURCE_DIR}/tools/web/replay_check.js $<TARGET_FILE:tovren> ${_rec}
                   ${PROJECT_SOURCE_DIR}/tests/golden/${_name}.summary)
  set_tests_properties(GoldenRuns.ReplayInTheWebBuild.${_name} PROPERTIES TIMEOUT 300
                       ENVIRONMENT "TOVREN_CONTENT=${PROJECT_SOURCE_DIR}/data")
endforeach()
