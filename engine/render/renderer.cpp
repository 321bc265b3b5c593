#include "engine/render/renderer.h"

#include "engine/render/gl_api.h"
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstring>

#include "engine/core/log.h"
#include "engine/os/platform.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen.h"
#include "engine/render/scene_pass.h"
#include "engine/render/textures.h"
#include "engine/render/ui_pass.h"
#include "engine/render/window.h"
#include "engine/ui/ui_system.h"

namespace engine::render {

namespace {

// A software rasteriser bins each frame into heap memory it frees when it starts the next one. A
// frame heavier than the last grows the heap by megabytes; by default the C library gives that
// back to the system as soon as it is freed, which on a process with a dozen rasteriser threads
// costs page-table work on every core, and the next heavy frame takes it back page by page,
// zeroed. Keeping freed memory (up to the threshold) makes frames of changing weight cost what
// their drawing costs. Blocks under the mapping threshold come from the heap, as they would once
// the library's own adaptive threshold had grown, which fixing the trim threshold turns off.
void keepFreedFrameMemory() {
#if defined(__GLIBC__)
    constexpr int kKeptFreeBytes = 64 << 20;
    constexpr int kHeapBlockBytes = 4 << 20;
    mallopt(M_MMAP_THRESHOLD, kHeapBlockBytes);
    mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
#endif
}

}  // namespace

Renderer::Renderer() : Module(ModulePhase::Render) {}

std::unique_ptr<Renderer> Renderer::create(const RendererConfig& config, std::string* error) {
    std::unique_ptr<Renderer> r(new Renderer());
    if (!r->init(config, error)) return nullptr;
    return r;
}

Renderer* Renderer::current() {
    Engine* e = Engine::tryCurrent();
    return e ? e->module<Renderer>() : nullptr;
}

bool Renderer::init(const RendererConfig& config, std::string* error) {
    keepFreedFrameMemory();
    if (config.backend == Backend::Window) {
        auto w = Window::open(config.title, config.width, config.height, error);
        if (!w) return false;
        window_ = w.get();
        surface_ = std::move(w);
    } else {
        auto o = Offscreen::open(config.width, config.height, error);
        if (!o) return false;
        surface_ = std::move(o);
    }
    if (gl::contextVersion() < 33) {
        if (error) *error = "render: OpenGL 3.3 is needed, this driver offers " + std::to_string(gl::contextVersion() / 10) +
                            "." + std::to_string(gl::contextVersion() % 10);
        return false;
    }
    textures_ = std::make_unique<TextureCache>();
    textures_->create(config.contentFolder / "textures");
    scene_ = std::make_unique<ScenePass>();
    if (!scene_->create(error)) return false;
    ui_ = std::make_unique<UiPass>();
    if (!ui_->create(error)) return false;
    resize(surface_->size());
    ready_ = true;
    return true;
}

Renderer::~Renderer() {
    if (ui_) ui_->destroy();
    if (scene_) scene_->destroy();
    if (textures_) textures_->destroy();
    if (fbo_) {
        glDeleteFramebuffers(1, &fbo_);
        glDeleteRenderbuffers(1, &color_);
        glDeleteRenderbuffers(1, &depth_);
    }
    surface_.reset();
}

void Renderer::resize(glm::ivec2 s) {
    s = glm::max(s, glm::ivec2(1));
    if (s == size_ && fbo_) return;
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &color_);
        glGenRenderbuffers(1, &depth_);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, s.x, s.y);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, s.x, s.y);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        logError("render: the frame buffer is incomplete at " + std::to_string(s.x) + "x" + std::to_string(s.y));
    size_ = s;
    os::setScreenSize(s.x, s.y);
}

void Renderer::draw() {
    if (!ready_) return;
    resize(surface_->size());
    ui::UiSystem* uiSystem = ui::UiSystem::current();
    if (uiSystem) uiSystem->runGui();  // so this frame's onGui record is complete before it is drawn

    const Camera* cam = Camera::main();
    const glm::vec2 screen(size_);
    if (cam) scene_->prepare(*cam, screen, *textures_, drawOptions);  // the shadow map, before the frame's buffer
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, size_.x, size_.y);
    const Color sky = cam ? cam->backgroundColor : Color{0.08f, 0.08f, 0.1f, 1.f};
    glClearColor(sky.r, sky.g, sky.b, 1.f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draws_ = cam ? scene_->draw(drawOptions) : 0;
    glDisable(GL_DEPTH_TEST);
    Engine* e = Engine::tryCurrent();
    const float dt = e ? e->clock().unscaledDeltaTime : 1.f / 60.f;
    const int uiTriangles = ui_->draw(screen, dt, uiSystem ? &uiSystem->gui() : nullptr, *textures_);
    triangles_ = (cam ? scene_->triangles() : 0) + uiTriangles;
    surface_->present(fbo_, size_);
    ++frames_;
}

int Renderer::lastDrawCalls() const { return scene_ ? scene_->calls() : 0; }
int Renderer::lastGroundCuts() const { return scene_ ? scene_->groundCuts() : 0; }

std::int64_t Renderer::shadowMapsDrawn() const { return scene_ ? scene_->mapsDrawn() : 0; }
std::int64_t Renderer::stillShadowMapsDrawn() const { return scene_ ? scene_->stillMapsDrawn() : 0; }
std::int64_t Renderer::moverShadowsRasterised() const { return scene_ ? scene_->moversRasterised() : 0; }

void Renderer::finish() {
    if (ready_) glFinish();
}

bool Renderer::capture(Image8& out) {
    if (!ready_ || frames_ == 0) return false;
    // Read as RGBA, the one format every GL (WebGL2 too) must read back, then drop the alpha: the
    // frame's alpha is what blending left there, not a picture's transparency.
    const std::size_t w = static_cast<std::size_t>(size_.x), h = static_cast<std::size_t>(size_.y);
    std::vector<std::uint8_t> rgba(w * h * 4);
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size_.x, size_.y, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const GLenum readError = glGetError();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // A failed read leaves the buffer as it was (zeros): that is no picture of the frame.
    if (readError != GL_NO_ERROR) {
        logError("render: reading the frame back failed (GL error " + std::to_string(readError) + ")");
        return false;
    }
    out.width = size_.x;
    out.height = size_.y;
    out.channels = 3;
    out.pixels.resize(w * h * 3);
    // GL's rows start at the bottom; images start at the top.
    for (std::size_t y = 0; y < h; ++y) {
        const std::uint8_t* src = rgba.data() + (h - 1 - y) * w * 4;
        std::uint8_t* dst = out.pixels.data() + y * w * 3;
        for (std::size_t x = 0; x < w; ++x) {
            dst[3 * x] = src[4 * x];
            dst[3 * x + 1] = src[4 * x + 1];
            dst[3 * x + 2] = src[4 * x + 2];
        }
    }
    return true;
}

bool screenshot(const std::filesystem::path& file, int* width, int* height, std::string* error) {
    Renderer* r = Renderer::current();
    if (!r) {
        if (error) *error = "screenshot: nothing is drawn headless; run with --headless --render or in a window";
        return false;
    }
    Image8 img;
    if (!r->capture(img)) {
        if (error)
            *error = r->framesDrawn() == 0 ? "screenshot: no frame has been drawn yet; step a frame first"
                                           : "screenshot: the frame could not be read back from the GPU (see the log)";
        return false;
    }
    if (!writePng(file, img, error)) return false;
    if (width) *width = img.width;
    if (height) *height = img.height;
    return true;
}

}  // namespace engine::render
