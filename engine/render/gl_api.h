#pragma once
// The OpenGL the renderer draws with, chosen at build time: desktop OpenGL 3.3 core through libepoxy,
// or OpenGL ES 3.0 (WebGL2) in the web build, which has no epoxy. The renderer's shaders are written
// once; kGlslHeader is the version line (and the precision the ES dialect wants) put before each.
// Internal to engine/render.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#define TOVREN_GLSL_HEADER "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n"
#define TOVREN_GLSL_VERSION "#version 300 es"
#else
#include <epoxy/gl.h>
#define TOVREN_GLSL_HEADER "#version 330 core\n"
#define TOVREN_GLSL_VERSION "#version 330 core"
#endif

namespace engine::render::gl {

/// The context's version as major*10+minor (33 for 3.3). A WebGL2 context (ES 3.0) has everything
/// the renderer uses from 3.3, so it counts as 33.
[[nodiscard]] inline int contextVersion() {
#if defined(__EMSCRIPTEN__)
    return 33;
#else
    return epoxy_gl_version();
#endif
}

}  // namespace engine::render::gl
