/*
 * Keeps a list of items, a current index and the state of an open menu, and turns presses, keys
 * and command ids into a choice. HandlePointer and HandleKey open the menu; from then on the frame
 * sends presses and keys to the Overlay methods until the menu closes. A choice by the user or
 * through ClickCommand ends in ChooseItem, which sets current before it sends the command. current
 * is -1 or a valid index into items, and while the menu is open highlighted is a valid index too.
 */
#include "host/ui/TextPopup.h"

#include <algorithm>

#include "host/core/CallLog.h"
#include "host/core/Host.h"
#include "host/draw/DC.h"
#include "host/draw/TextShaper.h"
#include "host/draw/Theme.h"
#include "host/messaging/Stations.h"
#include "host/toolkit/UI_StaticText.h"
#include "host/ui/ControlDrawing.h"

namespace {

constexpr float kArrowWidth = 14.0f;
constexpr float kMenuTextInset = 6.0f;
constexpr Color kMenuShadow{0x80, 0x80, 0x80};

}  // namespace

// The popup's station is the host's own doing, so it is made and retired without the records a
// module's calls leave.
TextPopup::TextPopup(Commander* commander)
    : SubView(commander), stationID(host::Stations::Instance().MakeUnique()) {}

TextPopup::~TextPopup() {
    // Find may give null when no host is left; there is then no table to take the station out of.
    if (host::Host* host = host::Host::Find()) host->StationTable().Dispose(stationID);
}

void TextPopup::Create(ViewBase* parent, const Rect& bounds, int newVariant, unsigned newOption) {
    host::RecordCall("TextPopup::Create", [&] {
        return host::CallArgs{{"popup", host::ObjectName(this)},
                              {"variant", std::int64_t{newVariant}},
                              {"option", std::int64_t{newOption}}};
    });
    // Stored before the base class creates the view, so code that runs from there already sees
    // both values.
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
    // Items are only ever appended or cleared as a whole, so the indexes in current and
    // highlighted stay right when one is added, even with the menu open.
    items.push_back({text, commandID});
    SetNeedsRepaint(true);
}

void TextPopup::OpenMenu() {
    if (!IsCreated() || !IsShown() || items.empty()) return;
    menuOpen = true;
    // With nothing selected the highlight starts on the first item, so an open menu has a
    // highlighted item from the start. The empty check above makes index 0 valid.
    highlighted = current >= 0 ? current : 0;
}

void TextPopup::CloseMenu() {
    menuOpen = false;
    highlighted = -1;
}

void TextPopup::MoveHighlight(int delta) {
    if (!menuOpen || items.empty()) return;
    // With three items and the highlight at 2, a delta of 1 gives 3 and is clamped back to 2;
    // there is no wrap from one end to the other.
    highlighted = std::clamp(highlighted + delta, 0, static_cast<int>(items.size()) - 1);
}

void TextPopup::HighlightEnd(bool last) {
    if (!menuOpen || items.empty()) return;
    highlighted = last ? static_cast<int>(items.size()) - 1 : 0;
}

bool TextPopup::ChooseHighlighted() {
    // Both values are copied first because CloseMenu resets them. The menu is closed before the
    // command goes out, so a commander that looks at the popup finds it closed.
    const int chosen = highlighted;
    const bool wasOpen = menuOpen;
    CloseMenu();
    return wasOpen && chosen >= 0 && ChooseItem(static_cast<std::size_t>(chosen));
}

// The list is as wide as its widest text plus 6 on both sides, but no narrower than the popup. Its
// height is 18 for each item plus a border pixel at top and bottom: three items give 56.
RectF TextPopup::MenuRect(const Rect& frameArea) const {
    const PointT<int> origin = OriginInFrame();
    const Rect r = GetRect();
    float width = static_cast<float>(r.Width());
    // The font must be the one PaintOverlaySelf draws with, or the measured width would not fit
    // the text.
    const auto shaper = host::TextShaper::For(UI_StaticText::DefaultFont());
    for (const Item& item : items) {
        width = std::max(width, shaper->MeasureUTF16(item.text) + 2 * kMenuTextInset);
    }
    const float height = kMenuItemHeight * static_cast<float>(items.size()) + 2;
    const auto left = static_cast<float>(origin.x);
    float top = static_cast<float>(origin.y + r.Height());
    // A popup at y 100, 20 high, opens its list at 120. If that list is 56 high and the frame ends
    // at 150, 176 is too far down, so the list moves up to 100 - 56 = 44. Where there is too
    // little room above as well, it starts at the frame's top.
    if (top + height > static_cast<float>(frameArea.bottom)) {
        top = std::max(static_cast<float>(frameArea.top), static_cast<float>(origin.y) - height);
    }
    return {left, top, left + width, top + height};
}

int TextPopup::MenuItemAt(PointT<float> point, const Rect& frameArea) const {
    if (!menuOpen) return -1;
    const RectF menu = MenuRect(frameArea);
    if (!menu.Contains(point)) return -1;
    // The 1 skips the top border. With the list's top at 120, a point at y 160 gives 39 / 18, cut
    // down to item 2.
    const auto index = static_cast<int>((point.y - menu.top - 1) / kMenuItemHeight);
    // The bottom border still counts as inside the list but would give an index one past the last
    // item, so the range is checked.
    return index >= 0 && index < static_cast<int>(items.size()) ? index : -1;
}

void TextPopup::PaintOverlaySelf(Inkvane& context, const Rect& frameArea) {
    if (!menuOpen) return;
    const RectF menu = MenuRect(frameArea);
    // The order is back to front: shadow, face, rows, then the border, which stays whole because
    // it is stroked last.
    context.FillRect(menu.Offset(2, 2), kMenuShadow, 90);
    context.FillRect(menu, host::ThemeColor(kColor_ButtonFace));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const float top = menu.top + 1 + kMenuItemHeight * static_cast<float>(i);
        // Rows use the same one-pixel inset and row height as MenuItemAt; change them together, or
        // presses land on a different item from the one drawn.
        const RectF line{menu.left + 1, top, menu.right - 1, top + kMenuItemHeight};
        const bool lit = static_cast<int>(i) == highlighted;
        if (lit) context.FillRect(line, host::ThemeColor(kColor_Selection));
        host::DrawControlText(
            context, {line.left + kMenuTextInset, line.top, line.right, line.bottom}, items[i].text,
            UI_StaticText::DefaultFont(),
            lit ? host::ThemeColor(kColor_SelectedText) : UI_StaticText::DefaultTextColor(),
            host::TextAlign::Left);
    }
    context.StrokeRect(menu, host::ThemeColor(kColor_Border));
}

void TextPopup::ClearMenu() {
    host::RecordCall("TextPopup::ClearMenu", [&] {
        return host::CallArgs{{"popup", host::ObjectName(this)}};
    });
    items.clear();
    // The old index would point into a list that is now empty, so the selection and the open menu
    // go with the items.
    current = -1;
    CloseMenu();
    SetNeedsRepaint(true);
}

void TextPopup::SetCurrentSelectionByCommandID(int commandID) {
    host::RecordCall("TextPopup::SetCurrentSelectionByCommandID", [&] {
        return host::CallArgs{{"popup", host::ObjectName(this)},
                              {"commandID", std::int64_t{commandID}}};
    });
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].commandID == commandID) {
            // Selects without sending the command, unlike ChooseItem.
            current = static_cast<int>(i);
            SetNeedsRepaint(true);
            return;
        }
    }
}

int TextPopup::GetCurrentSelectionCommandID() const {
    host::RecordCall("TextPopup::GetCurrentSelectionCommandID", [&] {
        return host::CallArgs{{"popup", host::ObjectName(this)}};
    });
    // 0 also stands for a popup that has items but no selection, so an item whose own id is 0
    // can't be told apart from none.
    return current < 0 ? 0 : items[static_cast<std::size_t>(current)].commandID;
}

// A panel asks for the station while it is torn down as well, so the query never raises.
ImmutableString TextPopup::GetStationID() const {
    host::RecordInfallibleCall("TextPopup::GetStationID", [&] {
        return host::CallArgs{{"popup", host::ObjectName(this)}};
    });
    return stationID;
}

bool TextPopup::ChooseItem(std::size_t index) {
    if (!IsCreated() || !IsShown() || index >= items.size()) return false;
    current = static_cast<int>(index);
    SetNeedsRepaint(true);
    if (!GetCommander()) return false;
    // Sent last, so a commander that asks for the selection gets the new item. Without a commander
    // the item is still selected, although the result is false.
    return GetCommander()->ObeyCommand(Command(items[index].commandID));
}

host::InputResult TextPopup::HandlePointer(const host::PointerEvent& event) {
    if (event.kind != host::PointerEvent::Kind::Press) return host::InputResult::Ignored;
    OpenMenu();
    // Taken and not Grab: the frame then doesn't make the popup the target of the moves and
    // release that follow. The press is taken even when there are no items to open.
    return host::InputResult::Taken;
}

host::InputResult TextPopup::HandleKey(const host::KeyEvent& event) {
    using Key = host::InputKey;
    if (event.key != Key::Space && event.key != Key::Enter && event.key != Key::Down)
        return host::InputResult::Ignored;
    OpenMenu();
    return host::InputResult::Taken;
}

ViewBase::CommandClick TextPopup::ClickCommand(int commandID) {
    if (!IsShown()) return CommandClick::NotCarried;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].commandID == commandID) {
            // The commander's answer is dropped: Done says that the popup carries the command, not
            // that it was obeyed. With duplicate ids the first item is the one chosen.
            ChooseItem(i);
            return CommandClick::Done;
        }
    }
    return CommandClick::NotCarried;
}

void TextPopup::OverlayPointer(const host::PointerEvent& event, const Rect& frameArea) {
    if (event.kind != host::PointerEvent::Kind::Press) return;
    const int item = MenuItemAt(event.point, frameArea);
    if (item >= 0) {
        // The difference as delta lands the highlight exactly on the pressed item: from 1 to item
        // 3 the delta is 2. ChooseHighlighted then does the rest, as it does for Enter.
        MoveHighlight(item - highlighted);
        ChooseHighlighted();
    } else {
        CloseMenu();
    }
}

void TextPopup::OverlayKey(const host::KeyEvent& event) {
    using Key = host::InputKey;
    switch (event.key) {
        case Key::Up:
            MoveHighlight(-1);
            break;
        case Key::Down:
            MoveHighlight(1);
            break;
        case Key::Home:
            HighlightEnd(false);
            break;
        case Key::End:
            HighlightEnd(true);
            break;
        case Key::Enter:
        case Key::Space:
            ChooseHighlighted();
            break;
        case Key::Escape:
            CloseMenu();
            break;
        default:
            break;
    }
}

void TextPopup::PaintSelf(DC& dc) {
    Inkvane* context = dc.GetInkvane();
    if (!context) return;
    const RectF box = ToRectF(ClientRect());
    context->FillRect(box, host::ThemeColor(kColor_ButtonFace));
    context->StrokeRect(box, host::ThemeColor(kColor_Border));
    if (current >= 0) {
        // The text stops where the arrow's 14-pixel strip begins, so a long text gets no box under
        // the arrow.
        const RectF textBox{box.left + 4, box.top, box.right - kArrowWidth, box.bottom};
        host::DrawControlText(*context, textBox, items[static_cast<std::size_t>(current)].text,
                              UI_StaticText::DefaultFont(), UI_StaticText::DefaultTextColor(),
                              host::TextAlign::Left);
    }
    // A downward arrow at the right: rows of the triangle, each a pixel narrower on both sides.
    const float centreX = box.right - kArrowWidth / 2;
    // Starting two pixels above the middle centres the four rows: in a box 20 high they run from 8
    // to 12. Their widths are 8, 6, 4 and 2.
    const float top = box.top + box.Height() / 2 - 2;
    for (int row = 0; row < 4; ++row) {
        const float half = 4.0f - static_cast<float>(row);
        context->FillRect({centreX - half, top + static_cast<float>(row), centreX + half,
                           top + static_cast<float>(row) + 1},
                          UI_StaticText::DefaultTextColor());
    }
}
