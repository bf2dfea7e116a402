#pragma once

#include "host/core/HostApi.h"
#include "host/core/UString.h"
#include "host/draw/Inkvane.h"
#include "host/toolkit/UI_NodeBase.h"

// A one-line text, drawn left-aligned and vertically centred in the node, clipped to it.
class HOST_API UI_StaticText : public UI_Node {
public:
    UI_StaticText() = default;

    void SetValue(const UString& value);
    UString GetValue() const;

    // The font and colour every static text draws with.
    static host::FontChoice DefaultFont();
    static Color DefaultTextColor();
    // The height of one line box in font, for centring.
    static float LineHeight(const host::FontChoice& font);

    // UI_NodeBase:
    void UI_Draw(Inkvane* context) const override;

protected:
    ~UI_StaticText() override = default;

private:
    // The tree notes what its cells' texts show as it paints them, which is no module's call.
    friend class UI_MultiColumnTree;

    UString value;
};
