/*
 * Compiles two shaders and links them into a program, deleting whatever was already created when a
 * step fails. It needs a current GL context, and the caller owns the returned program.
 */
#include "engine/render/gl_util.h"

namespace engine::render::gl {

namespace {
GLuint shader(GLenum kind, const char* src, std::string* error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        // The message is optional: a null error pointer still gives the 0 result. Logs longer than
        // the buffer are cut short.
        if (error) *error = std::string("render: shader does not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLuint program(const char* vertex, const char* fragment, std::string* error) {
    GLuint vs = shader(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = shader(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion; GL frees them along with the program, leaving
    // the caller one handle to delete.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("render: shader program does not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace engine::render::gl
