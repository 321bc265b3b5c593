# The web build's libraries: built for WebAssembly from Debian's source packages by tools/web/setup.sh
# into one prefix (TOVREN_WEB_DEPS), and offered under the same target names the native build finds,
# so every CMakeLists above links them unchanged. OpenGL is WebGL2 (emscripten's GLES3), so epoxy and
# EGL are empty targets here.
if(NOT TOVREN_WEB_DEPS OR NOT EXISTS ${TOVREN_WEB_DEPS}/lib/libSDL2.a)
  message(FATAL_ERROR "TOVREN_WEB_DEPS must name the folder of the web build's libraries (tools/web/setup.sh "
                      "makes it; ./play --web and ./test run it): '${TOVREN_WEB_DEPS}' has no lib/libSDL2.a")
endif()
set(_w ${TOVREN_WEB_DEPS})

function(tovren_web_target name)
  cmake_parse_arguments(_a "" "" "INCLUDE;LIBS;LINK;DEFS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  if(_a_INCLUDE)
    set_property(TARGET ${name} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${_a_INCLUDE})
  endif()
  set(_libs)
  foreach(_l ${_a_LIBS})
    list(APPEND _libs ${_w}/lib/lib${_l}.a)
  endforeach()
  if(_libs OR _a_LINK)
    set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES ${_libs} ${_a_LINK})
  endif()
  if(_a_DEFS)
    set_property(TARGET ${name} PROPERTY INTERFACE_COMPILE_DEFINITIONS ${_a_DEFS})
  endif()
endfunction()

tovren_web_target(Threads::Threads)
tovren_web_target(nlohmann_json::nlohmann_json INCLUDE ${_w}/include)
tovren_web_target(glm::glm INCLUDE ${_w}/include)
tovren_web_target(SQLite::SQLite3 INCLUDE ${_w}/include LIBS sqlite3)
tovren_web_target(PkgConfig::BULLETPC INCLUDE ${_w}/include/bullet LIBS BulletDynamics BulletCollision LinearMath)
tovren_web_target(SDL2::SDL2 INCLUDE ${_w}/include/SDL2 LIBS SDL2)
tovren_web_target(PkgConfig::EPOXY)
tovren_web_target(OpenGL::EGL)
tovren_web_target(PkgConfig::IMGUI INCLUDE ${_w}/include/imgui ${_w}/include/stb LIBS imgui)
tovren_web_target(OpenSSL::Crypto INCLUDE ${_w}/include LIBS crypto)
tovren_web_target(PNG::PNG INCLUDE ${_w}/include/libpng16 ${_w}/include LIBS png16 z)
if(TOVREN_TESTS)
  tovren_web_target(GTest::gtest INCLUDE ${_w}/include LIBS gtest)
  tovren_web_target(GTest::gtest_main LIBS gtest_main)
  tovren_web_target(GTest::gmock INCLUDE ${_w}/include LIBS gmock)
  tovren_web_target(GTest::gmock_main LIBS gmock_main)
  include(GoogleTest)
endif()

add_compile_options(-fexceptions)
# The engine's float maths go into every program whole (engine/CMakeLists.txt); CMake knows no
# whole-archive linking for this platform of itself.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
# SDL's web audio calls two of the runtime's functions that are not linked in unless named. Their
# names start with '$', which the build tool and the shell would each take for their own: they go to
# the linker in a response file instead.
set(_sdl_needs ${CMAKE_BINARY_DIR}/sdl-runtime-functions.rsp)
file(WRITE ${_sdl_needs} "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[$autoResumeAudioContext,$dynCall]\n")
# WebGL2 (the renderer links in every program, drawing or not).
set(TOVREN_WEB_LINK -fexceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576 @${_sdl_needs}
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
# Programs run under node see the machine's files and environment, and exit with main's code.
set(TOVREN_WEB_NODE_LINK ${TOVREN_WEB_LINK} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/tools/web/node_env.js")

# libc++ 13 offers coroutines only as <experimental/coroutine>, which warns that it is deprecated.
# The warnings flags are GCC's; clang knows some of them not, and warns of a few things GCC does not
# (a typeid of a dereference, fields only the native backends use): the native build keeps those.
set(TOVREN_PLATFORM_WARNINGS -Wno-deprecated-experimental-coroutine -Wno-unknown-warning-option
    -Wno-potentially-evaluated-expression -Wno-unused-private-field)
add_link_options(-fexceptions)
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/cmake/web-compat)
