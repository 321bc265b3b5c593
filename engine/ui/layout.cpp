/*
 * Computes where UI objects land on screen, along with their inherited opacity and interactivity.
 * Both routes start from `canvasState` and apply `step` once per object: `walk` goes down the
 * whole tree and hands each node to a visitor, while `resolveState` climbs from one object to its
 * canvas and applies the steps on the way back. Sharing `step` keeps a queried rectangle in
 * agreement with the walked one. Layout runs with y up, and `toScreen` flips it to a top-left
 * origin.
 */
#include "engine/ui/layout.h"

#include <cmath>

#include "engine/maths/maths.h"
#include "engine/os/platform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

namespace {

// Layout units (+y up) to pixels (+y up): p -> offset + linear * p.
struct Mapping {
    glm::vec2 offset{0.f};
    glm::mat2 linear{1.f};
    // Once set it stays set for all descendants, since they inherit the turned mapping.
    bool rotated = false;
    [[nodiscard]] glm::vec2 operator()(glm::vec2 p) const { return offset + linear * p; }
};

struct State {
    LayoutBox box;
    Mapping map;
    float alpha = 1.f;
    bool interactable = true;
    bool blocks = true;
};

// One step down the tree: `s` holds the parent's state and becomes this object's.
void step(const SceneObject& o, bool isCanvas, State& s) {
    const RectTransform* rt = o.getComponent<RectTransform>();
    // The canvas's own box is already the whole screen, so its RectTransform and transform are not
    // applied; a CanvasGroup on it still is.
    if (!isCanvas) {
        s.box = layoutIn(rt, s.box);
        const glm::vec2 ls{o.transform().localScale().x, o.transform().localScale().y};
        // Turning about local Z (a steering wheel) counts; other rotations have no meaning on a canvas.
        const glm::vec3 xAxis = o.transform().localRotation() * glm::vec3(1.f, 0.f, 0.f);
        const float angle = engine::maths::atan2(xAxis.y, xAxis.x);
        // The threshold keeps rounding noise from marking a node as rotated, which would send
        // `contains` to the slower edge test.
        const bool turned = std::abs(angle) > 1e-5f;
        if (ls != glm::vec2(1.f) || turned) {
            const glm::vec2 pivot = rt ? rt->pivot : glm::vec2(0.5f);
            const glm::vec2 at = s.box.min + pivot * s.box.size;
            glm::mat2 local{ls.x, 0.f, 0.f, ls.y};
            if (turned) {
                const float c = engine::maths::cos(angle), sn = engine::maths::sin(angle);
                // Scale applies first, then the turn, so the object is stretched along its own
                // axes.
                local = glm::mat2{c, sn, -sn, c} * local;
                s.map.rotated = true;
            }
            // Keeps the pivot in place: with scale 2 and a pivot at (100, 50), `at - local * at`
            // is (-100, -50), which takes the doubled (200, 100) back to (100, 50). It must run
            // before `linear` is updated, because the shift is in the parent's units.
            s.map.offset += s.map.linear * (at - local * at);
            s.map.linear = s.map.linear * local;
        }
    }
    if (const CanvasGroup* g = o.getComponent<CanvasGroup>(); g && g->enabled()) {
        s.alpha *= g->alpha;
        s.interactable = s.interactable && g->interactable;
        s.blocks = s.blocks && g->blocksRaycasts;
    }
}

// The box's corners on screen (top-left origin) and their bounds.
Rect toScreen(const State& s, float screenHeight, glm::vec2* corners = nullptr) {
    const glm::vec2 lo = s.box.min, hi = s.box.min + s.box.size;
    // Corners go round the box from top left to top right, bottom right and bottom left (before
    // any turn), so neighbours share an edge, as `UiNode::contains` needs.
    const glm::vec2 c[4] = {s.map({lo.x, hi.y}), s.map(hi), s.map({hi.x, lo.y}), s.map(lo)};
    glm::vec2 mn = c[0], mx = c[0];
    for (int i = 0; i < 4; ++i) {
        mn = glm::min(mn, c[i]);
        mx = glm::max(mx, c[i]);
        if (corners) corners[i] = {c[i].x, screenHeight - c[i].y};
    }
    // The highest y becomes the top edge: on a 720-pixel screen, a box from y 620 to 700 starts at
    // 20 and is 80 high.
    return {mn.x, screenHeight - mx.y, mx.x - mn.x, mx.y - mn.y};
}

State canvasState(const Canvas& c, glm::vec2 screen) {
    State s;
    const float k = c.scaleFactor(screen);
    // Dividing by the scale gives the canvas size in layout units: 1920x1080 at a factor of 1.5 is
    // 1280x720.
    s.box = {{0.f, 0.f}, screen / k};
    s.map.linear = glm::mat2(k);
    return s;
}

// `s` is passed by value, so each child starts from its parent's state and siblings don't affect
// each other.
void visitTree(const SceneObject& o, bool isCanvas, State s, float screenHeight, UiVisitor& v) {
    step(o, isCanvas, s);
    UiNode node;
    node.object = const_cast<SceneObject*>(&o);
    node.rect = toScreen(s, screenHeight, node.corners);
    // The column lengths are pixels per layout unit along the object's own axes, whatever its
    // rotation.
    node.scale = {glm::length(s.map.linear[0]), glm::length(s.map.linear[1])};
    node.rotated = s.map.rotated;
    node.alpha = s.alpha;
    node.interactable = s.interactable;
    node.blocksRaycasts = s.blocks;
    if (!v.visit(node)) return;
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        const SceneObject* c = o.child(i);
        if (c->activeSelf()) visitTree(*c, false, s, screenHeight, v);
    }
}

// Resolves `o`'s state by walking up to its canvas first; false when no canvas is above.
bool resolveState(const SceneObject& o, glm::vec2 screen, State& s) {
    if (const Canvas* c = o.getComponent<Canvas>(); c && c->enabled()) {
        s = canvasState(*c, screen);
        step(o, true, s);
        return true;
    }
    // `s` is written only once a canvas is found, so it is untouched when this returns false.
    if (!o.parent() || !resolveState(*o.parent(), screen, s)) return false;
    step(o, false, s);
    return true;
}

}  // namespace

// In a 1280x720 parent at the origin, with anchors 0 to 1, a centred pivot, no offset and
// `sizeDelta` (-40, -40), the size is 1240x680 and the pivot sits at (640, 360), so `min` is (20,
// 20). Without a RectTransform the object fills its parent.
LayoutBox layoutIn(const RectTransform* rt, const LayoutBox& parent) {
    if (!rt) return parent;
    const glm::vec2 lo = parent.min + rt->anchorMin * parent.size;
    const glm::vec2 hi = parent.min + rt->anchorMax * parent.size;
    LayoutBox b;
    b.size = (hi - lo) + rt->sizeDelta;
    const glm::vec2 pivotAt = lo + (hi - lo) * rt->pivot + rt->anchoredPosition;
    b.min = pivotAt - rt->pivot * b.size;
    return b;
}

void walk(const Canvas& canvas, glm::vec2 screen, UiVisitor& visitor) {
    const SceneObject& root = canvas.object();
    // `visitTree` checks only `activeSelf` on children, so inactive ancestors have to be ruled out
    // here.
    if (!root.activeInHierarchy() || !canvas.enabled()) return;
    visitTree(root, true, canvasState(canvas, screen), screen.y, visitor);
}

glm::vec2 screenSize() {
    return {static_cast<float>(engine::os::screenWidth()), static_cast<float>(engine::os::screenHeight())};
}

// RectTransform queries live here, next to the walk they share.
void RectTransform::stretch() {
    anchorMin = {0.f, 0.f};
    anchorMax = {1.f, 1.f};
    anchoredPosition = {0.f, 0.f};
    sizeDelta = {0.f, 0.f};
}

Rect RectTransform::screenRect() const {
    const glm::vec2 screen = screenSize();
    State s;
    if (!resolveState(object(), screen, s)) return {};
    return toScreen(s, screen.y);
}

glm::vec2 RectTransform::size() const {
    State s;
    if (!resolveState(object(), screenSize(), s)) return sizeDelta;
    return s.box.size;
}

bool UiNode::contains(glm::vec2 p) const {
    if (!rotated) return rect.contains(p);
    // Inside a convex quad: on the same side of all four edges.
    float sign = 0.f;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 a = corners[i], b = corners[(i + 1) % 4];
        const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        // A point on an edge's line favours neither side, so points on the border count as inside.
        if (cross == 0.f) continue;
        // The first non-zero side sets the expected sign, so either winding works; a negative
        // scale on one axis reverses it.
        if (sign == 0.f) sign = cross;
        if ((cross > 0.f) != (sign > 0.f)) return false;
    }
    return true;
}

Canvas* canvasOf(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (Canvas* c = o->getComponent<Canvas>()) return c;
    return nullptr;
}

}  // namespace engine::ui
