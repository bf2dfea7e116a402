#pragma once

// A user's clicks, keys and scrolling on a tree, as the tree takes them through its own input
// hooks: what the frame hands it once it has found the list, without a frame around it.

#include <cstddef>

#include "host/toolkit/TreeProbe.h"
#include "host/toolkit/UI_MultiColumnTree.h"

namespace tree_input {

// A click on row index, addressed to the row through the tree's automation; a row past the
// last is a click below the rows.
inline void ClickRow(UI_MultiColumnTree& tree, std::size_t index,
                     Flags<unsigned char> modifiers = {}) {
    tree.SelectRow(index, modifiers);
}

inline void DoubleClickRow(UI_MultiColumnTree& tree, std::size_t index, PointT<float> point = {},
                           Flags<unsigned char> modifiers = {}) {
    tree.OpenRow(index, point, modifiers);
}

inline void ScrollBy(UI_MultiColumnTree& tree, long rows) {
    tree.UI_Wheel(host::WheelEvent::ByRows(rows));
}

// Scrolls so that row index is at the top, as far as the last row allows.
inline void ScrollToRow(UI_MultiColumnTree& tree, std::size_t index) {
    tree.ScrollToRow(index);
}

inline void ScrollXBy(UI_MultiColumnTree& tree, float dx) {
    tree.UI_Wheel(host::WheelEvent::ByUnits(dx));
}

// Takes a scrollbar's thumb at its start and lets it go with the start at position.
inline void DragThumbTo(UI_MultiColumnTree& tree, bool vertical, float position) {
    const auto bars = host::TreeProbe::Scrollbars(tree);
    if (vertical ? !bars.vertical : !bars.horizontal) return;
    const RectF thumb = vertical ? bars.verticalThumb : bars.horizontalThumb;
    const PointT<float> start = vertical
                                    ? PointT<float>{(thumb.left + thumb.right) / 2, thumb.top}
                                    : PointT<float>{thumb.left, (thumb.top + thumb.bottom) / 2};
    const PointT<float> end =
        vertical ? PointT<float>{start.x, position} : PointT<float>{position, start.y};
    tree.UI_Pointer(host::PointerEvent::Press(start, {}));
    tree.UI_Pointer(host::PointerEvent::Motion(end));
    tree.UI_Pointer(host::PointerEvent::Release(end));
}

// The keyboard's moves, with extend as Shift.
inline void MoveCursor(UI_MultiColumnTree& tree, UI_MultiColumnTree::Move move, bool extend) {
    using Move = UI_MultiColumnTree::Move;
    using host::InputKey;
    InputKey key = InputKey::Up;
    switch (move) {
        case Move::Up:
            key = InputKey::Up;
            break;
        case Move::Down:
            key = InputKey::Down;
            break;
        case Move::PageUp:
            key = InputKey::PageUp;
            break;
        case Move::PageDown:
            key = InputKey::PageDown;
            break;
        case Move::Home:
            key = InputKey::Home;
            break;
        case Move::End:
            key = InputKey::End;
            break;
    }
    tree.UI_Key(host::KeyEvent{key, Flags<unsigned char>(extend ? kModifierShift : 0)});
}

// Enter: opens the current row when it is selected.
inline void Activate(UI_MultiColumnTree& tree) {
    tree.UI_Key(host::KeyEvent{host::InputKey::Enter, {}});
}

inline void Key(UI_MultiColumnTree& tree, host::InputKey key, bool shift = false) {
    tree.UI_Key(host::KeyEvent{key, Flags<unsigned char>(shift ? kModifierShift : 0)});
}

}  // namespace tree_input
