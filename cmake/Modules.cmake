# One library per folder; sources are picked up by glob so adding a file needs no edit here.
# A folder with no sources yet becomes an interface library so the graph below stays whole.
# GCC 12 reports -Wrestrict falsely on std::string concatenation at -O3 (a known compiler fault).
set(TOVREN_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wpedantic -Wold-style-cast
    -Wnon-virtual-dtor -Woverloaded-virtual -Werror -Wno-missing-field-initializers -Wno-restrict
    ${TOVREN_PLATFORM_WARNINGS})

# Sealed layers: a target does not see the source tree. It sees its own folder, through a folder of
# its own in the build tree holding one link (build/include/<target>/<dir> -> <dir>), and, through
# the targets it links, the folders of those. So `#include "game/..."` from engine/ (or from an engine
# module that does not link the one it includes) finds no file and does not build. tests/layers.cmake
# keeps it so.
function(tovren_sees name dir)
  set(_root ${CMAKE_BINARY_DIR}/include/${name})
  get_filename_component(_parent ${_root}/${dir} DIRECTORY)
  file(MAKE_DIRECTORY ${_parent})
  if(NOT EXISTS ${_root}/${dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${dir} ${_root}/${dir} SYMBOLIC)
  endif()
  get_target_property(_type ${name} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${name} INTERFACE ${_root})
  else()
    target_include_directories(${name} PUBLIC ${_root})
  endif()
endfunction()

# The platform is chosen at build time, file by file: a folder's web_NAME.cpp replaces its NAME.cpp
# in the web build (emscripten) and is left out of every other build.
function(tovren_platform_sources out)
  set(_kept)
  foreach(_f ${ARGN})
    get_filename_component(_dir ${_f} DIRECTORY)
    get_filename_component(_name ${_f} NAME)
    if(_name MATCHES "^web_(.*)$")
      if(EMSCRIPTEN)
        list(APPEND _kept ${_f})
      endif()
    elseif(NOT (EMSCRIPTEN AND EXISTS ${_dir}/web_${_name}))
      list(APPEND _kept ${_f})
    endif()
  endforeach()
  set(${out} ${_kept} PARENT_SCOPE)
endfunction()

function(tovren_module name dir)
  file(GLOB _src CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  tovren_platform_sources(_src ${_src})
  if(_src)
    add_library(${name} STATIC ${_src})
    tovren_sees(${name} ${dir})
    target_compile_options(${name} PRIVATE ${TOVREN_WARNINGS})
    if(ARGN)
      target_link_libraries(${name} PUBLIC ${ARGN})
    endif()
  else()
    add_library(${name} INTERFACE)
    tovren_sees(${name} ${dir})
    if(ARGN)
      target_link_libraries(${name} INTERFACE ${ARGN})
    endif()
  endif()
endfunction()

# A test executable per folder of tests/, registered with CTest test by test. GL marks the ones that
# draw through the GL driver: Mesa's shader compiler frees memory that its LLVM allocated with
# `new`, which AddressSanitizer reports as an alloc-dealloc mismatch inside the driver. Only those
# tests turn that one check off; every other check, and every other test, keeps it.
#
# The test programs' own files are built for a short build rather than a fast run: a test's time
# goes into the code it tests, which keeps the build's flags. TOVREN_TEST_CODE_FLAGS follows those
# flags on the command line (the release preset: -O1, a quarter less compile time a file). Not
# lower, and not in the sanitizer build: a test file's copies of the library templates it uses
# (JSON, containers) can be the ones the linker keeps for the whole test program, and at -O0 the
# sanitizer build's scene loads in test_game ran two to twenty times slower, one past its time-out.
set(TOVREN_TEST_CODE_FLAGS "" CACHE STRING "Compile flags for the test programs' own files, after the build's")
function(tovren_tests name dir)
  cmake_parse_arguments(_t "GL" "" "" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  separate_arguments(_test_flags UNIX_COMMAND "${TOVREN_TEST_CODE_FLAGS}")
  target_compile_options(${name} PRIVATE ${TOVREN_WARNINGS} ${_test_flags})
  target_link_libraries(${name} PRIVATE ${_t_UNPARSED_ARGUMENTS} tovren_testsupport GTest::gtest GTest::gmock
                        GTest::gtest_main)
  set(_props TIMEOUT 300 ENVIRONMENT "TOVREN_CONTENT=${PROJECT_SOURCE_DIR}/data")
  if(_t_GL)
    list(APPEND _props ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=string_append::alloc_dealloc_mismatch=0")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${_props})
endfunction()
