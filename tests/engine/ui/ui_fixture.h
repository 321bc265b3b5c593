#pragma once
// A headless engine with the UI system, and short ways to build canvases and widgets in C++.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/os/platform.h"
#include "engine/ui/ui.h"

namespace uitest {

struct RectSpec {
    glm::vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, position{0.f}, size{100.f};
};

class UiTest : public ::testing::Test {
protected:
    UiTest() { engine.addModule(&ui); }

    engine::SceneObject* canvas(const char* name = "Canvas", float match = 0.5f) {
        auto* o = engine.world().createObject(name);
        auto* c = o->addComponent<engine::ui::Canvas>();
        c->matchWidthOrHeight = match;
        return o;
    }
    static engine::ui::RectTransform* place(engine::SceneObject* o, const RectSpec& s) {
        auto* rt = o->getComponent<engine::ui::RectTransform>();
        if (!rt) rt = o->addComponent<engine::ui::RectTransform>();
        rt->anchorMin = s.anchorMin;
        rt->anchorMax = s.anchorMax;
        rt->pivot = s.pivot;
        rt->anchoredPosition = s.position;
        rt->sizeDelta = s.size;
        return rt;
    }
    engine::SceneObject* panel(engine::SceneObject* parent, const char* name, const RectSpec& s) {
        auto* o = engine.world().createObject(name, parent);
        place(o, s);
        o->addComponent<engine::ui::Image>();
        return o;
    }
    /// A button with an image and a label; every click appends its name to `clicks`.
    engine::ui::Button* button(engine::SceneObject* parent, const char* name, const RectSpec& s) {
        auto* o = panel(parent, name, s);
        auto* b = o->addComponent<engine::ui::Button>();
        auto* label = engine.world().createObject("Label", o);
        place(label, {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f}});
        label->addComponent<engine::ui::Text>()->text = name;
        b->addListener([this, n = std::string(name)] { clicks.push_back(n); });
        return b;
    }
    /// A pointer press at `from` and release at `to`, each in its own frame.
    void drag(glm::vec2 from, glm::vec2 to) {
        engine.input().queuePointer(from, true);
        engine.frame();
        engine.input().queuePointer(to, false);
        engine.frame();
    }
    void click(glm::vec2 at) { drag(at, at); }

    engine::Engine engine;
    engine::ui::UiSystem ui;
    std::vector<std::string> clicks;
};

}  // namespace uitest
