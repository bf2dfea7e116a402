/*
 * Turns pointer and key input into a command sent to the button's commander, and draws the
 * matching look. Pointer handling only tracks the pressed state and reports Activate on a good
 * release, while keys and ClickCommand call Click directly. Click is the one place that sends the
 * command. Each state setter asks for a repaint.
 */
#include "host/ui/TextButton.h"

#include "host/core/CallLog.h"
#include "host/core/Environment.h"
#include "host/draw/DC.h"
#include "host/draw/Theme.h"
#include "host/toolkit/UI_StaticText.h"
#include "host/ui/ControlDrawing.h"

namespace {

// A held button looks sunk: a darker face, its text a pixel down and to the right.
constexpr Color kPressedFace{0xc8, 0xcc, 0xd4};

}  // namespace

TextButton::TextButton(Commander* commander) : SubView(commander) {}

TextButton::~TextButton() = default;

void TextButton::Create(ViewBase* parent, int id, const Rect& bounds) {
    host::RecordCall("TextButton::Create", [&] {
        return host::CallArgs{{"button", host::ObjectName(this)}, {"commandID", std::int64_t{id}}};
    });
    // Set before the base call so that the id is already in place when CreateSelf runs.
    commandID = id;
    SubView::Create(parent, bounds);
}

void TextButton::SetText(const UString& newText) {
    host::RecordCall("TextButton::SetText", [&] {
        return host::CallArgs{{"button", host::ObjectName(this)}, {"text", host::ToUTF8(newText)}};
    });
    text = newText;
    SetNeedsRepaint(true);
}

void TextButton::SetEnabled(bool enable) {
    host::RecordCall("TextButton::SetEnabled", [&] {
        return host::CallArgs{{"button", host::ObjectName(this)}, {"enabled", enable}};
    });
    // pressed is left as it is; PaintSelf tests both fields, so a disabled button is not drawn
    // sunk.
    enabled = enable;
    SetNeedsRepaint(true);
}

void TextButton::SetOption(int newOption) {
    host::RecordCall("TextButton::SetOption", [&] {
        return host::CallArgs{{"button", host::ObjectName(this)},
                              {"option", std::int64_t{newOption}}};
    });
    option = newOption;
    SetNeedsRepaint(true);
}

void TextButton::SetPressed(bool press) {
    // A disabled button cannot become pressed, whatever the caller asks.
    pressed = press && enabled;
    SetNeedsRepaint(true);
}

bool TextButton::Click() {
    // These checks cover every route to a click, so callers need not repeat them.
    if (!IsCreated() || !IsShown() || !enabled || !GetCommander()) return false;
    return GetCommander()->ObeyCommand(Command(commandID));
}

host::InputResult TextButton::HandlePointer(const host::PointerEvent& event) {
    using Kind = host::PointerEvent::Kind;
    switch (event.kind) {
        case Kind::Press:
            if (!enabled) return host::InputResult::Ignored;
            SetPressed(true);
            // Motion and Release below rely on events still arriving once the pointer has left the
            // button.
            return host::InputResult::Grab;
        case Kind::Motion:
            // Dragging off the button releases its look and dragging back presses it again.
            SetPressed(ContainsInFrame(event.point));
            return host::InputResult::Taken;
        case Kind::Release: {
            // Read before SetPressed clears the flag. Press, drag off and release outside gives
            // Taken and no click; drag back before releasing gives Activate.
            const bool inside = pressed && ContainsInFrame(event.point);
            SetPressed(false);
            return inside ? host::InputResult::Activate : host::InputResult::Taken;
        }
    }
    return host::InputResult::Ignored;
}

host::InputResult TextButton::HandleKey(const host::KeyEvent& event) {
    if (event.key != host::InputKey::Space && event.key != host::InputKey::Enter)
        return host::InputResult::Ignored;
    // The result is dropped: the key counts as taken even if the commander declines the command.
    Click();
    return host::InputResult::Taken;
}

ViewBase::CommandClick TextButton::ClickCommand(int id) {
    // A hidden button answers as if it did not have the command, while a shown but disabled one
    // reports Disabled.
    if (id != commandID || !IsShown()) return CommandClick::NotCarried;
    if (!enabled) return CommandClick::Disabled;
    Click();
    // Done means the click was made, not that the commander handled it.
    return CommandClick::Done;
}

void TextButton::PaintSelf(DC& dc) {
    Inkvane* context = dc.GetInkvane();
    if (!context) return;
    const RectF face = ToRectF(ClientRect());
    const bool sunk = pressed && enabled;
    context->FillRect(face, sunk ? kPressedFace : host::ThemeColor(kColor_ButtonFace));
    context->StrokeRect(face, host::ThemeColor(kColor_Border));
    host::FontChoice font = UI_StaticText::DefaultFont();
    // The toolkit's default control text size, as UI_ControlView::DefaultTextSize gives it.
    if (option == kTextButtonOption_DefaultTextSize) font.size = host::UITextSize();
    // Only the text box shifts when sunk: a face from (0, 0) to (80, 20) gives a text box from (1,
    // 1) to (81, 21), while the fill and border stay put.
    host::DrawControlText(
        *context, sunk ? face.Offset(1, 1) : face, text, font,
        enabled ? UI_StaticText::DefaultTextColor() : host::ThemeColor(kColor_DisabledText),
        host::TextAlign::Center);
}
