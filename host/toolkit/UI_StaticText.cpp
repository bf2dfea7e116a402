#include "host/toolkit/UI_StaticText.h"

#include "host/core/CallLog.h"
#include "host/core/UIFont.h"
#include "host/draw/TextShaper.h"
#include "host/draw/Theme.h"

void UI_StaticText::SetValue(const UString& newValue) {
    host::RecordCall("UI_StaticText::SetValue", [&] {
        return host::CallArgs{{"node", host::ObjectName(this)}, {"value", host::ToUTF8(newValue)}};
    });
    value = newValue;
}

UString UI_StaticText::GetValue() const {
    host::RecordCall("UI_StaticText::GetValue", [&] {
        return host::CallArgs{{"node", host::ObjectName(this)}};
    });
    return value;
}

host::FontChoice UI_StaticText::DefaultFont() {
    // The UI font at the controls' default size.
    return host::FontChoice{host::kUIFontFamily, host::kDefaultUITextSize, false};
}

Color UI_StaticText::DefaultTextColor() {
    // The theme's, read directly: asking the colour service would record a call no module made.
    return host::ThemeColor(kColor_Text);
}

float UI_StaticText::LineHeight(const host::FontChoice& font) {
    return host::TextShaper::For(font)->LineHeight();
}

void UI_StaticText::UI_Draw(Inkvane* context) const {
    const RectF bounds{0, 0, PlacedRect().Width(), PlacedRect().Height()};
    if (!value.empty()) {
        const host::FontChoice font = DefaultFont();
        context->Push(0, 0, bounds);
        // A text wider than its box, as one cut by its column, ends in an ellipsis.
        const auto shaper = host::TextShaper::For(font);
        context->DrawText(shaper->Ellipsize(value, bounds.Width()),
                          {0, (bounds.Height() - shaper->LineHeight()) / 2}, font,
                          DefaultTextColor());
        context->Pop();
    }
    UI_Node::UI_Draw(context);
}
