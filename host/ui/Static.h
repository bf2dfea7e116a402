/*
 * Declares a label view whose text and alignment can change after construction, while its
 * background and font are fixed by the constructor. Changes reach the screen through PaintSelf.
 */
#pragma once

#include "host/core/HostApi.h"
#include "host/core/UString.h"
#include "host/draw/ColorManager.h"
#include "host/draw/Font.h"
#include "host/ui/SubView.h"

// Static::SetTextAlign values.
inline constexpr int kTextAlign_Left = 0;
inline constexpr int kTextAlign_Center = 1;
inline constexpr int kTextAlign_Right = 2;

// A label: a one-line text over a background colour.
class HOST_API Static : public SubView {
public:
    explicit Static(Commander* commander, ColorID background = kColor_WindowBackground,
                    FontID font = kFont_Normal);
    ~Static() override;

    void SetString(const UString& text);
    // The reference is to the member itself, so a later SetString changes what it shows.
    const UString& GetString() const noexcept { return text; }
    void SetTextAlign(int align);
    int GetTextAlign() const noexcept { return align; }
    ColorID GetBackgroundColorID() const noexcept { return background; }
    FontID GetFontID() const noexcept { return font; }

protected:
    // SubView:
    void PaintSelf(DC& dc) override;

private:
    // An id, not a colour: it is looked up in the theme at each paint.
    ColorID background;
    FontID font;
    UString text;
    int align = kTextAlign_Left;
};
