#include "host/ui/TextPopup.h"

#include "host/core/CallLog.h"
#include "host/draw/DC.h"
#include "host/messaging/Stations.h"
#include "host/toolkit/UI_StaticText.h"
#include "host/ui/ControlDrawing.h"

namespace {

constexpr float kArrowWidth = 14.0f;

}  // namespace

// The popup's station is the host's own doing, so it is made and retired without the records a
// module's calls leave.
TextPopup::TextPopup(Commander* commander)
    : SubView(commander), stationID(host::Stations::Instance().MakeUnique()) {}

TextPopup::~TextPopup() { host::Stations::Instance().Dispose(stationID); }

void TextPopup::Create(ViewBase* parent, const Rect& bounds, int newVariant, unsigned newOption) {
    host::RecordCall("TextPopup::Create", [&] {
        return host::CallArgs{{"popup", host::ObjectName(this)},
                              {"variant", std::int64_t{newVariant}},
                              {"option", std::int64_t{newOption}}};
    });
    variant = newVariant;
    option = newOption;
    SubView::Create(parent, bounds);
}

void TextPopup::AddItem(const UString& text, int commandID) {
    host::RecordCall("TextPopup::AddItem", [&] {
        return host::CallArgs{{"popup", host::ObjectName(this)},
                              {"text", host::ToUTF8(text)},
                              {"commandID", std::int64_t{commandID}}};
    });
    items.push_back({text, commandID});
    SetNeedsRepaint(true);
}

void TextPopup::ClearMenu() {
    host::RecordCall("TextPopup::ClearMenu",
                     [&] { return host::CallArgs{{"popup", host::ObjectName(this)}}; });
    items.clear();
    current = -1;
    SetNeedsRepaint(true);
}

void TextPopup::SetCurrentSelectionByCommandID(int commandID) {
    host::RecordCall("TextPopup::SetCurrentSelectionByCommandID", [&] {
        return host::CallArgs{{"popup", host::ObjectName(this)},
                              {"commandID", std::int64_t{commandID}}};
    });
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].commandID == commandID) {
            current = static_cast<int>(i);
            SetNeedsRepaint(true);
            return;
        }
    }
}

int TextPopup::GetCurrentSelectionCommandID() const {
    host::RecordCall("TextPopup::GetCurrentSelectionCommandID",
                     [&] { return host::CallArgs{{"popup", host::ObjectName(this)}}; });
    return current < 0 ? 0 : items[static_cast<std::size_t>(current)].commandID;
}

// A panel asks for the station while it is torn down as well, so the query never raises.
ImmutableString TextPopup::GetStationID() const {
    host::RecordInfallibleCall("TextPopup::GetStationID",
                               [&] { return host::CallArgs{{"popup", host::ObjectName(this)}}; });
    return stationID;
}

bool TextPopup::ChooseItem(std::size_t index) {
    if (!IsCreated() || !IsShown() || index >= items.size()) return false;
    current = static_cast<int>(index);
    SetNeedsRepaint(true);
    if (!GetCommander()) return false;
    return GetCommander()->ObeyCommand(Command(items[index].commandID));
}

void TextPopup::PaintSelf(DC& dc) {
    Inkvane* context = dc.GetInkvane();
    if (!context) return;
    const RectF box = ToRectF(ClientRect());
    context->FillRect(box, host::ThemeColor(kColor_ButtonFace));
    context->StrokeRect(box, host::ThemeColor(kColor_Border));
    if (current >= 0) {
        const RectF textBox{box.left + 4, box.top, box.right - kArrowWidth, box.bottom};
        host::DrawControlText(*context, textBox, items[static_cast<std::size_t>(current)].text,
                              UI_StaticText::DefaultFont(), UI_StaticText::DefaultTextColor(),
                              host::TextAlign::Left);
    }
    // A downward arrow at the right: rows of the triangle, each a pixel narrower on both sides.
    const float centreX = box.right - kArrowWidth / 2;
    const float top = box.top + box.Height() / 2 - 2;
    for (int row = 0; row < 4; ++row) {
        const float half = 4.0f - static_cast<float>(row);
        context->FillRect({centreX - half, top + static_cast<float>(row), centreX + half,
                           top + static_cast<float>(row) + 1},
                          UI_StaticText::DefaultTextColor());
    }
}
