#include "engine/render/offscreen.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace engine::render {

std::unique_ptr<Offscreen> Offscreen::open(int width, int height, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "render: cannot start offscreen OpenGL: " + why;
        return nullptr;
    };
    if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
        return fail("EGL has no surfaceless platform (install libegl1 and libgl1-mesa-dri)");
    EGLDisplay d = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d == EGL_NO_DISPLAY) return fail("no surfaceless EGL display");
    EGLint major = 0, minor = 0;
    if (!eglInitialize(d, &major, &minor)) return fail("eglInitialize failed");
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(d);
        return fail("EGL has no desktop OpenGL");
    }
    const EGLint configAttrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(d, configAttrs, &config, 1, &count);
    const EGLint ctxAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_CONTEXT_OPENGL_FORWARD_COMPATIBLE, EGL_TRUE,
                               EGL_NONE};
    EGLContext ctx = eglCreateContext(d, count > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, ctxAttrs);
    if (ctx == EGL_NO_CONTEXT) {
        eglTerminate(d);
        return fail("no OpenGL 3.3 core context");
    }
    if (!eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        eglDestroyContext(d, ctx);
        eglTerminate(d);
        return fail("the context cannot be made current without a surface");
    }
    std::unique_ptr<Offscreen> o(new Offscreen());
    o->display_ = d;
    o->context_ = ctx;
    o->size_ = {width, height};
    return o;
}

void Offscreen::present(unsigned, glm::ivec2) {
    auto* oldest = static_cast<GLsync>(inFlight_[0]);
    if (oldest) {
        // Flushes too, so the wait cannot outlast the commands it waits for.
        glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64{10'000'000'000});
        glDeleteSync(oldest);
    }
    inFlight_[0] = inFlight_[1];
    inFlight_[1] = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();  // starts this frame now rather than when the next wait comes
}

Offscreen::~Offscreen() {
    for (void* f : inFlight_)
        if (f) glDeleteSync(static_cast<GLsync>(f));
    auto d = static_cast<EGLDisplay>(display_);
    eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(d, static_cast<EGLContext>(context_));
    // The display is left initialised: terminating it unloads the driver, whose few never-freed
    // bytes then cannot be told apart from ours by the leak checker. A later open reuses it.
}

}  // namespace engine::render
