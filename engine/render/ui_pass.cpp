/*
 * Turns the laid-out canvases and the recorded immediate-mode calls into one ImGui draw list and
 * renders it into whatever framebuffer is bound. UiPass::create sets up the context, the fonts and
 * the GL backend; draw then walks the active canvases with a CanvasPainter, replays the Gui record
 * and submits the lot. Both routes share drawText for wrapping and alignment, and the TextureCache
 * for images. ImGui serves purely as a drawing library here: no ImGui window is opened and no
 * input is passed to it. create must have returned true before draw is called.
 */
#include "engine/render/ui_pass.h"

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/render/gl_api.h"
#include "engine/ui/ui.h"

namespace engine::render {

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kFontSizes[3] = {18.f, 36.f, 72.f};

// Channels are clamped and rounded to the nearest step, so 0.5 becomes 128. The extra alpha is
// multiplied in before the clamp.
ImU32 rgba(const Color& c, float alpha = 1.f) {
    auto ch = [](float v) { return static_cast<int>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return IM_COL32(ch(c.r), ch(c.g), ch(c.b), ch(c.a * alpha));
}

Color times(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// Widened to pointer size first, as ImGui carries the GL name in an opaque pointer-sized ID.
ImTextureID textureId(GLuint t) { return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(t)); }

// Draws text inside `r`, wrapped at its width and placed by `align`, without allocating.
void drawText(ImDrawList* dl, ImFont* const* fonts, float px, const ui::Rect& r, std::string_view text, ImU32 col,
              ui::TextAlignment align) {
    // Leaving on empty text also keeps text.back() below valid.
    if (text.empty() || px <= 0.5f || (col >> IM_COL32_A_SHIFT) == 0) return;
    // The smallest font that needs at most about 5% enlarging wins: 18.9 px still uses the 18 px
    // font, 20 px takes the 36 px one and shrinks it. Beyond the largest, the last font is
    // stretched.
    ImFont* font = fonts[2];
    for (int i = 0; i < 3; ++i)
        if (fonts[i] && fonts[i]->FontSize >= px * 0.95f) {
            font = fonts[i];
            break;
        }
    const float scale = px / font->FontSize;
    const float wrap = std::max(r.width, px);
    const char* begin = text.data();
    const char* end = begin + text.size();
    // Alignments count row by row, three to a row: 5 gives column 2 and row 1, which is
    // right-aligned at middle height.
    const int a = static_cast<int>(align);
    const int column = a % 3, row = a / 3;

    // Finds where the line starting at s ends and returns where the next one starts. The counting
    // pass and the drawing pass both use it, so they break the text alike.
    auto nextLine = [&](const char* s, const char** lineEnd) {
        const char* nl = static_cast<const char*>(memchr(s, '\n', static_cast<std::size_t>(end - s)));
        const char* hard = nl ? nl : end;
        const char* brk = font->CalcWordWrapPositionA(scale, s, hard, wrap);
        if (brk == s) brk = std::min(hard, s + 1);  // a word wider than the box still advances
        *lineEnd = brk;
        const char* n = brk;
        // One newline is consumed, so blank lines survive and spaces after it still indent. At a
        // wrap the spaces are dropped instead, or the next line would start with them.
        if (n < end && *n == '\n')
            ++n;
        else
            while (n < end && *n == ' ') ++n;
        return n;
    };
    int lines = 0;
    for (const char* s = begin; s < end; ++lines) {
        const char* e = nullptr;
        s = nextLine(s, &e);
    }
    // The loop stops at the end of the text and misses the empty line after a final newline: "a"
    // plus a newline counts as two lines. That matters for middle and bottom alignment.
    if (text.back() == '\n') ++lines;
    const float lineH = px * 1.15f;
    const float total = lineH * static_cast<float>(lines);
    float y = r.y;
    // Text taller than the box makes this offset negative and spills evenly above and below.
    if (row == 1) y = r.y + (r.height - total) * 0.5f;
    if (row == 2) y = r.bottom() - total;
    for (const char* s = begin; s < end; y += lineH) {
        const char* e = nullptr;
        const char* n = nextLine(s, &e);
        const char* shown = e;
        while (shown > s && shown[-1] == ' ') --shown;
        // Measured without trailing spaces, so centred and right-aligned lines are placed by what
        // is visible.
        const float w = font->CalcTextSizeA(px, FLT_MAX, 0.f, s, shown).x;
        float x = r.x;
        if (column == 1) x = r.x + (r.width - w) * 0.5f;
        if (column == 2) x = r.right() - w;
        // Whole-pixel positions keep glyphs sharp. Half the spare line height goes above the text:
        // 1.5 px at 20 px, where a line is 23 px high.
        dl->AddText(font, px, ImVec2(std::floor(x), std::floor(y + (lineH - px) * 0.5f)), col, s, shown);
        s = n;
    }
}

// Draws one canvas's images and texts in tree order.
class CanvasPainter final : public ui::UiVisitor {
public:
    CanvasPainter(ImDrawList* dl, ImFont* const* fonts, TextureCache& t) : dl_(dl), fonts_(fonts), textures_(t) {}
    bool visit(const ui::UiNode& n) override {
        if (n.alpha <= 0.f) return false;  // a fully transparent group hides its subtree
        const ImVec2 a{n.rect.x, n.rect.y}, b{n.rect.right(), n.rect.bottom()};
        // Components are drawn in their stored order, so a text listed after an image lies on top
        // of it.
        for (const auto& c : n.object->components()) {
            if (!c->enabled()) continue;
            if (const auto* im = dynamic_cast<const ui::Image*>(c.get())) {
                Color col = im->color;
                if (const auto* btn = n.object->getComponent<ui::Button>(); btn && btn->enabled())
                    col = times(col, btn->tint());
                const ImU32 u = rgba(col, n.alpha);
                // Nothing visible is left after rounding, so the image is skipped, and its focus
                // ring with it.
                if ((u >> IM_COL32_A_SHIFT) == 0) continue;
                // The laid-out sides (the bounds are larger when the rectangle is turned).
                const float side = std::min(glm::length(n.corners[1] - n.corners[0]), glm::length(n.corners[3] - n.corners[0]));
                float round = std::min(im->cornerRadius * std::min(n.scale.x, n.scale.y), side * 0.5f);
                // Under half a pixel a corner looks square, and the UI library would divide by a
                // segment count of zero for it (a negative or NaN radius likewise draws square).
                if (!(round >= 0.5f)) round = 0.f;
                if (const auto* btn = n.object->getComponent<ui::Button>(); btn && btn->focused()) {
                    // The keyboard focus: a ring just outside the button.
                    const float gap = 5.f * std::min(n.scale.x, n.scale.y);
                    // Drawn before the image. At scale 1 the stroke is 7 px wide and centred 5 px
                    // out, so it covers roughly 1.5 to 8.5 px outside the bounds.
                    dl_->AddRect(ImVec2(a.x - gap, a.y - gap), ImVec2(b.x + gap, b.y + gap),
                                 rgba(Color{1.f, 0.84f, 0.2f, 1.f}, n.alpha), round + gap, 0, 2.f * gap * 0.7f);
                }
                // Turned images go through their four corners, because the rounded-rectangle calls
                // take only an axis-aligned box.
                if (n.rotated) {
                    const ImVec2 q[4] = {{n.corners[0].x, n.corners[0].y}, {n.corners[1].x, n.corners[1].y},
                                         {n.corners[2].x, n.corners[2].y}, {n.corners[3].x, n.corners[3].y}};
                    if (!im->texture.empty())
                        dl_->AddImageQuad(textureId(textures_.get(im->texture)), q[0], q[1], q[2], q[3], ImVec2(0, 0),
                                          ImVec2(1, 0), ImVec2(1, 1), ImVec2(0, 1), u);
                    else if (round >= side * 0.5f - 0.5f)  // a disc looks the same turned
                        dl_->AddCircleFilled(ImVec2(n.rect.center().x, n.rect.center().y), side * 0.5f, u, 48);
                    else
                        dl_->AddQuadFilled(q[0], q[1], q[2], q[3], u);
                } else if (im->texture.empty()) {
                    dl_->AddRectFilled(a, b, u, round);
                } else {
                    dl_->AddImageRounded(textureId(textures_.get(im->texture)), a, b, ImVec2(0, 0), ImVec2(1, 1), u,
                                         round);
                }
            } else if (const auto* tx = dynamic_cast<const ui::Text*>(c.get())) {
                drawText(dl_, fonts_, tx->fontSize * n.scale.y, n.rect, tx->text, rgba(tx->color, n.alpha),
                         tx->alignment);
            }
        }
        return true;
    }

private:
    ImDrawList* dl_;
    ImFont* const* fonts_;
    TextureCache& textures_;
};

void drawGui(ImDrawList* dl, ImFont* const* fonts, const Gui& gui, TextureCache& textures) {
    for (const Gui::Call& c : gui.recorded()) {
        const ImVec2 a{c.rect.x, c.rect.y}, b{c.rect.right(), c.rect.bottom()};
        switch (c.kind) {
            case Gui::Kind::Label: drawText(dl, fonts, c.fontSize, c.rect, c.text, rgba(c.color), c.alignment); break;
            case Gui::Kind::Box:
            case Gui::Kind::Button: {
                dl->AddRectFilled(a, b, rgba(c.backgroundColor), 4.f);
                // Text keeps 4 px clear on each side: a 100 by 30 box leaves 92 by 22.
                const ui::Rect inner{c.rect.x + 4, c.rect.y + 4, c.rect.width - 8, c.rect.height - 8};
                drawText(dl, fonts, c.fontSize, inner, c.text, rgba(c.color), c.alignment);
                break;
            }
            case Gui::Kind::Texture:
                // For this kind the call's text is the texture's name.
                dl->AddImage(textureId(textures.get(std::string_view(c.text))), a, b, ImVec2(0, 0), ImVec2(1, 1),
                             rgba(c.color));
                break;
        }
    }
}

}  // namespace

// Needs a current GL context. When it returns false the ImGui context still exists, and destroy
// releases it.
bool UiPass::create(std::string* error) {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Inclusive first and last pairs, ended by zero; 0x20AC appears twice to give a range of one
    // character. Static because the atlas keeps the pointer and reads it when it is built, after
    // this function has returned.
    static const ImWchar ranges[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x20AC, 0x20AC, 0x2190, 0x2193, 0x2713, 0x2717, 0};
    if (std::filesystem::exists(kFontFile)) {
        ImFontConfig cfg;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        for (int i = 0; i < 3; ++i) fonts_[i] = io.Fonts->AddFontFromFileTTF(kFontFile, kFontSizes[i], &cfg, ranges);
    } else {
        logError(std::string("render: font '") + kFontFile + "' is missing (install fonts-dejavu-core); using the built-in font");
    }
    // Covers both a missing file and a font that failed to load, so no entry stays null for
    // drawText.
    for (auto& f : fonts_)
        if (!f) f = io.Fonts->AddFontDefault();
    if (!ImGui_ImplOpenGL3_Init(TOVREN_GLSL_VERSION)) {
        if (error) *error = "render: the UI drawing backend did not start on this OpenGL context";
        return false;
    }
    backend_ = true;
    return true;
}

// Does nothing without a context, so a second call is harmless. The backend goes first, since its
// state hangs on the ImGui context.
void UiPass::destroy() {
    if (!context_) return;
    ImGui::SetCurrentContext(context_);
    if (backend_) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context_);
    context_ = nullptr;
    backend_ = false;
}

int UiPass::draw(glm::vec2 screen, float deltaSeconds, const Gui* gui, TextureCache& textures) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(screen.x, screen.y);
    // ImGui asserts on a zero time step after its first frame, so a frame of no length is passed
    // as 0.1 ms.
    io.DeltaTime = std::max(deltaSeconds, 1e-4f);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    // The background list needs no ImGui window. Canvases and the Gui record share it, so the
    // record, added last, lies on top.
    ImDrawList* dl = ImGui::GetBackgroundDrawList();
    for (const ui::Canvas* c : ui::Canvas::active()) {
        CanvasPainter p(dl, fonts_, textures);
        ui::walk(*c, screen, p);
    }
    if (gui) drawGui(dl, fonts_, *gui, textures);
    ImGui::Render();
    ImDrawData* data = ImGui::GetDrawData();
    ImGui_ImplOpenGL3_RenderDrawData(data);
    return data->TotalIdxCount / 3;
}

}  // namespace engine::render
