# The web build's programs (emscripten): the page's game and the programs run under node.
#   tovren.js (+ .wasm, .data)  the game for the page, with the content packed beside it
#   tovren_node.js              the executable's main() under node: --headless runs and the autopilot
#   autopilot_drive.js          the drive benchmark, for the ratio against the native build
# Under node the programs see the machine's own files (NODERAWFS), content included.
# SDL's web audio calls two of the runtime's functions that are not linked in unless named. Their
# names start with '$', which the build tool and the shell would each take for their own: they go to
# the linker in a response file instead.
set(_sdl_needs ${CMAKE_BINARY_DIR}/sdl-runtime-functions.rsp)
file(WRITE ${_sdl_needs} "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[$autoResumeAudioContext,$dynCall]\n")
set(_web_common -fexceptions -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576 @${_sdl_needs})
set(_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)

add_executable(tovren_web ${PROJECT_SOURCE_DIR}/app/web_main.cpp)
# EM_ASM names its arguments $0, $1 ...
target_compile_options(tovren_web PRIVATE ${TOVREN_WARNINGS} -Wno-dollar-in-identifier-extension)
target_link_libraries(tovren_web PRIVATE tovren_app)
set_target_properties(tovren_web PROPERTIES OUTPUT_NAME tovren SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(tovren_web PRIVATE ${_web_common} -sENVIRONMENT=web -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -lidbfs.js -sFORCE_FILESYSTEM=1
    "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"IDBFS\",\"ccall\",\"cwrap\",\"UTF8ToString\",\"addRunDependency\",\"removeRunDependency\"]"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/data@/content" "SHELL:--preload-file ${_font}@${_font}")
set_property(TARGET tovren_web APPEND PROPERTY LINK_DEPENDS ${_font})
# The page itself and what it runs on load; the page is written here, not by emcc (see PLATFORM-NOTES).
add_custom_command(TARGET tovren_web POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/tools/web/shell.html ${CMAKE_BINARY_DIR}/index.html)

add_executable(tovren_node ${PROJECT_SOURCE_DIR}/app/main.cpp)
target_compile_options(tovren_node PRIVATE ${TOVREN_WARNINGS})
target_link_libraries(tovren_node PRIVATE tovren_app)
set_target_properties(tovren_node PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node)
target_link_options(tovren_node PRIVATE ${_web_common} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)

add_executable(autopilot_drive ${PROJECT_SOURCE_DIR}/bench/autopilot_drive.cpp)
target_compile_options(autopilot_drive PRIVATE ${TOVREN_WARNINGS})
target_include_directories(autopilot_drive PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(autopilot_drive PRIVATE tovren_app)
target_compile_definitions(autopilot_drive PRIVATE TOVREN_CONTENT_DIR="${PROJECT_SOURCE_DIR}/data")
set_target_properties(autopilot_drive PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node)
target_link_options(autopilot_drive PRIVATE ${_web_common} -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1)
