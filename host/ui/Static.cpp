/*
 * Stores a label's text and alignment and draws them when the view paints. The setters change a
 * field and then ask for a repaint; PaintSelf reads the fields afresh, so nothing drawn is cached
 * here.
 */
#include "host/ui/Static.h"

#include "host/core/CallLog.h"
#include "host/draw/DC.h"
#include "host/draw/Theme.h"
#include "host/toolkit/UI_StaticText.h"
#include "host/ui/ControlDrawing.h"

Static::Static(Commander* commander, ColorID background, FontID font)
    : SubView(commander), background(background), font(font) {}

Static::~Static() = default;

void Static::SetString(const UString& newText) {
    host::RecordCall("Static::SetString", [&] {
        return host::CallArgs{{"static", host::ObjectName(this)}, {"text", host::ToUTF8(newText)}};
    });
    text = newText;
    SetNeedsRepaint(true);
}

void Static::SetTextAlign(int newAlign) {
    host::RecordCall("Static::SetTextAlign", [&] {
        return host::CallArgs{{"static", host::ObjectName(this)},
                              {"align", std::int64_t{newAlign}}};
    });
    // Stored without a range check, so GetTextAlign returns whatever number was given.
    align = newAlign;
    SetNeedsRepaint(true);
}

void Static::PaintSelf(DC& dc) {
    Inkvane* context = dc.GetInkvane();
    if (!context) return;
    const RectF box = ToRectF(ClientRect());
    // The background goes first because the text is drawn over it.
    context->FillRect(box, host::ThemeColor(background));
    host::FontChoice choice = UI_StaticText::DefaultFont();
    // Only the weight comes from font; everything else is the toolkit's default font.
    choice.bold = font == kFont_Bold;
    // Any value other than center or right falls through to left: 2 gives Right, 7 gives Left.
    const auto textAlign = align == kTextAlign_Center  ? host::TextAlign::Center
                           : align == kTextAlign_Right ? host::TextAlign::Right
                                                       : host::TextAlign::Left;
    host::DrawControlText(*context, box, text, choice, UI_StaticText::DefaultTextColor(),
                          textAlign);
}
