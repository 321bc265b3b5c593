#pragma once
// Renderer: the drawing step of the frame (step 9). It draws the 3D scene from the main camera,
// then the UI canvases and the onGui record over it, into its own framebuffer, and shows that in
// the window (if there is one). The finished frame stays readable for screen captures.
// The program makes one at start-up, a window or offscreen (EGL, no display server), and adds it to
// its engine as a module; screen captures find it there.
// Cost at 1280x720 on a CPU rasteriser: a few milliseconds for a level with its UI (see
// bench/render_frame).
#include <filesystem>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/engine.h"
#include "engine/render/png.h"

namespace engine::render {

class Surface;
class Window;
class ScenePass;
class UiPass;
class TextureCache;

enum class Backend {
    Window,     // a resizable window on the display (SDL)
    Offscreen,  // no window: `--headless --render`
};

struct RendererConfig {
    Backend backend = Backend::Offscreen;
    /// Window size at start, or the fixed offscreen frame size, in pixels.
    int width = 1280;
    int height = 720;
    std::string title = "Tovren";
    /// The content folder; textures are read from its textures/ folder.
    std::filesystem::path contentFolder = "data";
};

/// How the 3D scene is drawn. The defaults are the game's; with culling and levels of detail off
/// every face of every mesh is drawn at full detail, as before there was culling, and without
/// shadows the frame is drawn as before there were any: to compare pictures and costs against.
struct DrawOptions {
    /// Closed meshes (box, cylinder, sphere) are drawn without the faces turned away.
    bool cullBackFaces = true;
    /// Round meshes are drawn with fewer segments the smaller they are on the screen, never so
    /// few that their outline strays by more than a quarter of a pixel; beyond where the light's
    /// shadows reach, one level coarser still (its outline a few pixels off, far away).
    bool levelOfDetail = true;
    /// The main light's shadows, where the light casts them (Light::shadows).
    bool shadows = true;
    /// The shadow map is drawn again only when what casts into it, or the light's view of it, has
    /// moved since it was last drawn (a truck standing still, a paused game draw none), and then
    /// only what moved, over a copy of what stands still; false draws all of it every frame, fitted
    /// to the frame's view, to time the pass and to compare against.
    bool reuseShadowMap = true;
    /// Meshes sunk into the ground the camera looks down on (hills, rocks) are cut at its top, so
    /// what the ground covers of them is neither set up nor shaded (not in the web build).
    bool cutBelowGround = true;
};

class Renderer : public Module {
public:
    /// Opens the backend and the GL resources; null with one message when that is impossible.
    static std::unique_ptr<Renderer> create(const RendererConfig& config, std::string* error);
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// The current engine's renderer (its first Renderer module), or null: headless, or no engine.
    /// Looks through the engine's modules: for captures, not for per-frame paths.
    [[nodiscard]] static Renderer* current();

    void draw() override;

    /// The window, or null offscreen. The app's loop: while (window->pollEvents()) frame(frameDelta()).
    [[nodiscard]] Window* window() const { return window_; }
    /// Size of the frame in pixels.
    [[nodiscard]] glm::ivec2 size() const { return size_; }
    /// The last finished frame as RGB, rows top first. Costs a read-back (several ms at 1280x720).
    bool capture(Image8& out);
    /// Waits until the last frame has been drawn through (for timing; frames are otherwise pipelined).
    void finish();
    /// Frames drawn, and mesh draws in the last one.
    [[nodiscard]] std::int64_t framesDrawn() const { return frames_; }
    [[nodiscard]] int lastDrawCount() const { return draws_; }
    /// Draw calls of the 3D scene in the last frame.
    [[nodiscard]] int lastDrawCalls() const;
    /// Meshes of the last frame drawn cut at the top of the ground they are sunk into.
    [[nodiscard]] int lastGroundCuts() const;
    /// Frames that drew into the sun's shadow map (it is kept while nothing in it moves), and of
    /// those, the ones that drew what stands still into it again (what moves is drawn over a copy).
    [[nodiscard]] std::int64_t shadowMapsDrawn() const;
    [[nodiscard]] std::int64_t stillShadowMapsDrawn() const;
    /// Of the frames that drew the moving casters' shadows, those that rasterised them on the CPU
    /// into their own map (the rest drew them over a copy of the map of what stands still).
    [[nodiscard]] std::int64_t moverShadowsRasterised() const;
    /// Triangles submitted in the last frame, scene and UI.
    [[nodiscard]] std::int64_t lastTriangleCount() const { return triangles_; }
    DrawOptions drawOptions;

private:
    Renderer();
    bool init(const RendererConfig& config, std::string* error);
    void resize(glm::ivec2 s);

    std::unique_ptr<Surface> surface_;
    Window* window_ = nullptr;
    std::unique_ptr<ScenePass> scene_;
    std::unique_ptr<UiPass> ui_;
    std::unique_ptr<TextureCache> textures_;
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    glm::ivec2 size_{0};
    std::int64_t frames_ = 0;
    int draws_ = 0;
    std::int64_t triangles_ = 0;
    bool ready_ = false;
};

/// Writes the last finished frame as a PNG. False, with a message naming the file, when there is
/// no renderer (headless without --render) or the file cannot be written.
bool screenshot(const std::filesystem::path& file, int* width, int* height, std::string* error = nullptr);

}  // namespace engine::render
