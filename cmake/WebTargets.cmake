# The web build's programs (emscripten): the page's game and the programs run under node.
#   tovren.js (+ .wasm, .data)  the game for the page, with the content packed beside it
#   node/tovren.js              the executable under node: --headless runs, the autopilot, automation
#   autopilot_drive.js          the drive benchmark, for the ratio against the native build
# Under node the programs see the machine's own files (NODERAWFS), content included.
set(_font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)

add_executable(tovren_web ${PROJECT_SOURCE_DIR}/app/shell/web_main.cpp)
# EM_ASM names its arguments $0, $1 ...
target_compile_options(tovren_web PRIVATE ${TOVREN_WARNINGS} -Wno-dollar-in-identifier-extension)
target_link_libraries(tovren_web PRIVATE tovren_app)
set_target_properties(tovren_web PROPERTIES OUTPUT_NAME tovren SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_options(tovren_web PRIVATE ${TOVREN_WEB_LINK} -sENVIRONMENT=web
    -lidbfs.js -sFORCE_FILESYSTEM=1
    "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"IDBFS\",\"ccall\",\"cwrap\",\"UTF8ToString\",\"addRunDependency\",\"removeRunDependency\"]"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/data@/content" "SHELL:--preload-file ${_font}@${_font}")
set_property(TARGET tovren_web APPEND PROPERTY LINK_DEPENDS ${_font})
# The page itself and what it runs on load; the page is written here, not by emcc (see PLATFORM-NOTES).
add_custom_command(TARGET tovren_web POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/tools/web/shell.html ${CMAKE_BINARY_DIR}/index.html)

# The executable itself (app/CMakeLists.txt) runs under node.
set_target_properties(tovren PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node)
target_link_options(tovren PRIVATE ${TOVREN_WEB_NODE_LINK})

add_executable(autopilot_drive ${PROJECT_SOURCE_DIR}/bench/autopilot_drive.cpp)
target_compile_options(autopilot_drive PRIVATE ${TOVREN_WARNINGS})
target_include_directories(autopilot_drive PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(autopilot_drive PRIVATE tovren_app)
target_compile_definitions(autopilot_drive PRIVATE TOVREN_CONTENT_DIR="${PROJECT_SOURCE_DIR}/data")
set_target_properties(autopilot_drive PROPERTIES SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/node)
target_link_options(autopilot_drive PRIVATE ${TOVREN_WEB_NODE_LINK})
