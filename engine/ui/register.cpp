#include "engine/content/registry.h"
#include "engine/ui/ui.h"

namespace engine::ui {

void registerComponents(ComponentRegistry& r) {
    r.addEnum<TextAlignment>({{"UpperLeft", 0}, {"UpperCenter", 1}, {"UpperRight", 2}, {"MiddleLeft", 3},
                              {"MiddleCenter", 4}, {"MiddleRight", 5}, {"LowerLeft", 6}, {"LowerCenter", 7},
                              {"LowerRight", 8}});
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
            .field("disabledColor", &Button::disabledColor);
    });
    r.add<CanvasGroup>("CanvasGroup", +[](FieldList<CanvasGroup>& f) {
        f.field("alpha", &CanvasGroup::alpha)
            .field("interactable", &CanvasGroup::interactable)
            .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    });
}

}  // namespace engine::ui
