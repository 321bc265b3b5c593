#pragma once
// Small OpenGL helpers for the renderer's own passes (internal to engine/render).
#include "engine/render/gl_api.h"

#include <string>

namespace engine::render::gl {

/// Links a program from vertex and fragment source; 0 with the compiler's message on failure.
GLuint program(const char* vertex, const char* fragment, std::string* error);

}  // namespace engine::render::gl
