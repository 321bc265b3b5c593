/*
 * Ties the UI components to scene files: a codec reads and writes one button call, and one
 * function registers each component with its named fields. Reading a call checks its shape first,
 * then the type and handler against the component registry, and leaves the target component to be
 * filled in by a deferred callback. Writing goes the other way, from the live target back to a
 * path, type name and handler name.
 */
#include "engine/content/registry.h"
#include "engine/ui/ui.h"

namespace engine {

/// {"component": "/path", "type": "TypeName", "handler": "Name"}: the handler must be one the type
/// registered, so a misspelt binding stops the load instead of doing nothing when clicked.
template <>
struct FieldCodec<ui::ButtonCall> {
    // Resets `out` first and fills it only after every check has passed, so a failed read leaves
    // an empty call.
    static bool read(const content::Value& v, ui::ButtonCall& out, content::LoadContext& ctx) {
        static constexpr const char* kShape = R"({"component": "/path", "type": "TypeName", "handler": "Name"})";
        out = {};
        if (!v.isObject()) return ctx.fail(std::string("expected ") + kShape + ", found " + v.describe());
        for (const auto& k : v.keys())
            if (k != "component" && k != "type" && k != "handler")
                return ctx.fail("unexpected key '" + k + "' in a button call; expected " + kShape);
        std::string part[3];
        const char* names[3] = {"component", "type", "handler"};
        // All three members must be non-empty strings; the first bad one is named in the error.
        // `part` then holds path, type and handler, in that order.
        for (int i = 0; i < 3; ++i) {
            const content::Value m = v.member(names[i]);
            if (!m.valid() || !m.isString() || m.asString().empty())
                return ctx.fail(std::string("expected ") + kShape + " (\"" + names[i] + "\" missing or not a string)");
            part[i] = m.asString();
        }
        const ComponentType* type = registry().find(part[1]);
        if (!type) return ctx.fail("unknown component type '" + part[1] + "'");
        const HandlerBinding* h = type->handler(part[2]);
        if (!h) {
            // Lists the type's handlers in the error: two named Play and Quit give "it has Play,
            // Quit".
            std::string known;
            for (const auto& b : type->handlers) known += (known.empty() ? "" : ", ") + b.name;
            return ctx.fail(part[1] + " has no handler '" + part[2] + "' (" +
                            (known.empty() ? std::string("it has none") : "it has " + known) + ")");
        }
        out.handler = part[2];
        out.call = h->call;
        // The callback keeps this raw pointer, so the ButtonCall must stay at the same address
        // until the deferred work has run. Until then the handler is set but the target is not.
        ui::ButtonCall* target = &out;
        ctx.deferComponent(part[0], part[1], [target](Component* c) {
            target->target = c;
            return true;
        });
        return true;
    }
    // A call whose target is unset or gone is written as null, handler name included.
    static void write(const ui::ButtonCall& in, content::Writer& w) {
        Component* t = in.target.get();
        if (!t) return w.null();
        w.beginObject();
        w.key("component");
        w.string(content::pathOf(&t->object()));
        w.key("type");
        w.string(content::typeNameOfComponent(t));
        w.key("handler");
        w.string(in.handler);
        w.endObject();
    }
};

}  // namespace engine

namespace engine::ui {

void registerComponents(ComponentRegistry& r) {
    // The numbers follow the declaration order of TextAlignment, 0 for UpperLeft to 8 for
    // LowerRight. Reordering the enum means changing this table too.
    r.addEnum<TextAlignment>({{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
                              {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7},
                              {"LowerRight", 8}});
    // The unary plus turns the captureless lambda into a plain function pointer, so these lambdas
    // can't capture anything. The strings are the names used in scene files; renaming one breaks
    // scenes that use the old name.
    r.add<Canvas>("Canvas", +[](FieldList<Canvas>& f) {
        f.field("referenceResolution", &Canvas::referenceResolution)
            .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
            .field("sortOrder", &Canvas::sortOrder);
    });
    r.add<RectTransform>("RectTransform", +[](FieldList<RectTransform>& f) {
        f.field("anchorMin", &RectTransform::anchorMin)
            .field("anchorMax", &RectTransform::anchorMax)
            .field("pivot", &RectTransform::pivot)
            .field("anchoredPosition", &RectTransform::anchoredPosition)
            .field("sizeDelta", &RectTransform::sizeDelta);
    });
    r.add<Text>("Text", +[](FieldList<Text>& f) {
        f.field("text", &Text::text)
            .field("fontSize", &Text::fontSize)
            .field("color", &Text::color)
            .field("alignment", &Text::alignment)
            .field("raycastTarget", &Text::raycastTarget);
    });
    r.add<Image>("Image", +[](FieldList<Image>& f) {
        f.field("color", &Image::color)
            .field("texture", &Image::texture)
            .field("cornerRadius", &Image::cornerRadius)
            .field("raycastTarget", &Image::raycastTarget);
    });
    r.add<Button>("Button", +[](FieldList<Button>& f) {
        f.field("interactable", &Button::interactable)
            .field("normalColor", &Button::normalColor)
            .field("pressedColor", &Button::pressedColor)
            .field("disabledColor", &Button::disabledColor)
            .field("onClick", &Button::onClick);
    });
    r.add<FocusGroup>("FocusGroup", +[](FieldList<FocusGroup>& f) { f.field("first", &FocusGroup::first); });
    r.add<CanvasGroup>("CanvasGroup", +[](FieldList<CanvasGroup>& f) {
        f.field("alpha", &CanvasGroup::alpha)
            .field("interactable", &CanvasGroup::interactable)
            .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    });
}

}  // namespace engine::ui
