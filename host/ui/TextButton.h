#pragma once

#include "host/core/HostApi.h"
#include "host/core/UString.h"
#include "host/ui/SubView.h"

// TextButton::SetOption: with kTextButtonOption_DefaultTextSize the text is drawn at the
// toolkit's default control text size instead of the normal UI font's.
inline constexpr int kTextButtonOption_None = 0;
inline constexpr int kTextButtonOption_DefaultTextSize = 1;

// A push button with a text. A click sends its command id to its commander, while the button
// is enabled; a disabled button is drawn greyed.
class HOST_API TextButton : public SubView {
public:
    explicit TextButton(Commander* commander);
    ~TextButton() override;

    void Create(ViewBase* parent, int commandID, const Rect& bounds);
    void SetText(const UString& text);
    const UString& GetText() const noexcept { return text; }
    void SetEnabled(bool enabled);
    bool IsEnabled() const noexcept { return enabled; }
    void SetOption(int option);
    int GetOption() const noexcept { return option; }
    int GetCommandID() const noexcept { return commandID; }

    // Clicks the button as the user does: a created, shown and enabled button sends its command
    // to its commander. Returns the commander's answer, or false when nothing was sent.
    bool Click();
    // The look of a button held down by the mouse or the keyboard; the host's, not a module's.
    void SetPressed(bool pressed);
    bool IsPressed() const noexcept { return pressed; }

    // ViewBase: a press holds the button down while the pointer stays over it, and a release
    // over it clicks it; Space and Enter click the focused button. A disabled button takes no
    // focus and ignores the pointer.
    bool TakesPointer() const override { return true; }
    bool AcceptsFocus() const override { return enabled; }
    host::InputResult HandlePointer(const host::PointerEvent& event) override;
    host::InputResult HandleKey(const host::KeyEvent& event) override;
    void Activate() override { Click(); }
    CommandClick ClickCommand(int id) override;

protected:
    // SubView:
    void PaintSelf(DC& dc) override;

private:
    int commandID = 0;
    UString text;
    bool enabled = true;
    bool pressed = false;
    int option = kTextButtonOption_None;
};
