#include "app/PanelInput.h"

#include <vector>

#include "app/HostSession.h"
#include "host/toolkit/TreeDriver.h"
#include "host/toolkit/UI_MultiColumnTree.h"
#include "host/ui/TextButton.h"
#include "host/ui/TextPopup.h"

namespace app {
namespace {

bool Contains(const ViewBase& view, PointT<float> point) {
    const PointT<int> origin = view.OriginInFrame();
    const Rect r = view.GetRect();
    return RectF{static_cast<float>(origin.x), static_cast<float>(origin.y),
                 static_cast<float>(origin.x + r.Width()),
                 static_cast<float>(origin.y + r.Height())}
        .Contains(point);
}

// Shown, and so are the views it lies in, up to the panel (which the frame shows).
bool ShownUpward(const ViewBase* view) {
    for (; view && view->GetSuperView(); view = view->GetSuperView()) {
        if (!view->IsCreated() || !view->IsShown()) return false;
    }
    return true;
}

Flags<unsigned char> TreeModifiers(InputModifiers modifiers) {
    unsigned char bits = 0;
    if (modifiers.shift) bits |= kModifierShift;
    if (modifiers.control) bits |= kModifierControl;
    return Flags<unsigned char>(bits);
}

}  // namespace

PanelInput::PanelInput(HostSession& session) : session(session) {
    session.Frame().SetFocusedView(session.ListView());
    session.Repaint();
}

UI_MultiColumnTree* PanelInput::Tree() const {
    return session.Tree();
}

PointT<float> PanelInput::TreeOrigin() const {
    return session.TreeOriginInFrame();
}

ViewBase* PanelInput::ViewAt(PointT<float> point) const {
    const ViewBase* list = session.ListView();
    const std::vector<ViewBase*> views = session.Views();
    // Subviews come after their parents: the last one under the point is the deepest.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        ViewBase* view = *it;
        const bool takesClicks =
            view == list || dynamic_cast<TextButton*>(view) || dynamic_cast<TextPopup*>(view);
        if (takesClicks && ShownUpward(view) && Contains(*view, point)) return view;
    }
    return nullptr;
}

TextPopup* PanelInput::OpenPopup() const {
    TextPopup* popup = session.FindPopup();
    return popup && popup->IsMenuOpen() ? popup : nullptr;
}

void PanelInput::Press(PointT<float> point, InputModifiers modifiers, int clickCount) {
    // An open list takes the click: an item is chosen, anywhere else closes it.
    if (TextPopup* popup = OpenPopup()) {
        const int item = popup->MenuItemAt(point, session.Frame().GetClientRect());
        if (item >= 0) {
            popup->MoveHighlight(item - popup->GetHighlightedItem());
            popup->ChooseHighlighted();
        } else {
            popup->CloseMenu();
        }
        session.Repaint();
        return;
    }
    ViewBase* view = ViewAt(point);
    if (auto* button = dynamic_cast<TextButton*>(view)) {
        if (button->IsEnabled()) {
            session.Frame().SetFocusedView(button);
            button->SetPressed(true);
            grab = Grab::Button;
            grabbedButton = button;
        }
    } else if (auto* popup = dynamic_cast<TextPopup*>(view)) {
        session.Frame().SetFocusedView(popup);
        popup->OpenMenu();
    } else if (view && view == session.ListView()) {
        session.Frame().SetFocusedView(view);
        PressList(point, modifiers, clickCount);
    }
    session.Repaint();
}

void PanelInput::PressList(PointT<float> point, InputModifiers modifiers, int clickCount) {
    UI_MultiColumnTree* tree = Tree();
    if (!tree) return;
    const PointT<float> origin = TreeOrigin();
    const PointT<float> local{point.x - origin.x, point.y - origin.y};
    const auto bars = host::TreeDriver::Scrollbars(*tree);
    if (bars.vertical && bars.verticalTrack.Contains(local)) {
        if (bars.verticalThumb.Contains(local)) {
            grab = Grab::VerticalThumb;
            grabOffset = local.y - bars.verticalThumb.top;
        } else {
            // A click on the track pages towards it.
            const auto page = static_cast<long>(host::TreeDriver::Viewport(*tree).Height() /
                                                tree->GetRowHeight());
            host::TreeDriver::ScrollBy(*tree, local.y < bars.verticalThumb.top ? -page : page);
        }
        return;
    }
    if (bars.horizontal && bars.horizontalTrack.Contains(local)) {
        if (bars.horizontalThumb.Contains(local)) {
            grab = Grab::HorizontalThumb;
            grabOffset = local.x - bars.horizontalThumb.left;
        } else {
            const float page = host::TreeDriver::Viewport(*tree).Width();
            host::TreeDriver::ScrollXBy(*tree, local.x < bars.horizontalThumb.left ? -page : page);
        }
        return;
    }
    const long row = host::TreeDriver::RowAtPoint(*tree, local);
    if (row < 0) return;
    const auto index = static_cast<std::size_t>(row);
    if (clickCount >= 2 && index < host::TreeDriver::RowCount(*tree)) {
        host::TreeDriver::DoubleClickRow(*tree, index, local, TreeModifiers(modifiers));
    } else {
        host::TreeDriver::ClickRow(*tree, index, TreeModifiers(modifiers));
    }
}

void PanelInput::Motion(PointT<float> point) {
    UI_MultiColumnTree* tree = Tree();
    switch (grab) {
        case Grab::None:
            return;
        case Grab::Button:
            if (!session.HasView(grabbedButton)) {
                grab = Grab::None;
                return;
            }
            grabbedButton->SetPressed(Contains(*grabbedButton, point));
            break;
        case Grab::VerticalThumb:
            if (tree)
                host::TreeDriver::DragThumbTo(*tree, true, point.y - TreeOrigin().y - grabOffset);
            break;
        case Grab::HorizontalThumb:
            if (tree) {
                host::TreeDriver::DragThumbTo(*tree, false, point.x - TreeOrigin().x - grabOffset);
            }
            break;
    }
    session.Repaint();
}

void PanelInput::Release(PointT<float> point) {
    const Grab was = grab;
    grab = Grab::None;
    if (was == Grab::Button && session.HasView(grabbedButton)) {
        TextButton* button = grabbedButton;
        grabbedButton = nullptr;
        const bool inside = button->IsPressed() && Contains(*button, point);
        button->SetPressed(false);
        session.Repaint();
        // A release over the button that was pressed is its click; the command may open a box.
        if (inside) button->Click();
    } else if (was != Grab::None) {
        Motion(point);
    }
    grabbedButton = nullptr;
    session.Repaint();
}

void PanelInput::Wheel(float dx, float dy, InputModifiers modifiers) {
    UI_MultiColumnTree* tree = Tree();
    if (!tree || OpenPopup()) return;
    if (modifiers.shift && dx == 0) std::swap(dx, dy);
    if (dy != 0) host::TreeDriver::ScrollBy(*tree, static_cast<long>(dy * kWheelRows));
    if (dx != 0) host::TreeDriver::ScrollXBy(*tree, dx * kWheelColumnStep);
    session.Repaint();
}

void PanelInput::Key(PanelKey key, InputModifiers modifiers) {
    using Move = UI_MultiColumnTree::Move;
    if (TextPopup* popup = OpenPopup()) {
        switch (key) {
            case PanelKey::Up:
                popup->MoveHighlight(-1);
                break;
            case PanelKey::Down:
                popup->MoveHighlight(1);
                break;
            case PanelKey::Home:
                popup->HighlightEnd(false);
                break;
            case PanelKey::End:
                popup->HighlightEnd(true);
                break;
            case PanelKey::Enter:
            case PanelKey::Space:
                popup->ChooseHighlighted();
                break;
            case PanelKey::Escape:
                popup->CloseMenu();
                break;
            default:
                break;
        }
        session.Repaint();
        return;
    }
    if (key == PanelKey::Tab || key == PanelKey::BackTab) {
        MoveFocus(key == PanelKey::Tab && !modifiers.shift);
        session.Repaint();
        return;
    }
    ViewBase* focused = session.Frame().GetFocusedView();
    if (auto* button = dynamic_cast<TextButton*>(focused)) {
        if (key == PanelKey::Space || key == PanelKey::Enter) button->Click();
    } else if (auto* popup = dynamic_cast<TextPopup*>(focused)) {
        if (key == PanelKey::Space || key == PanelKey::Enter || key == PanelKey::Down) {
            popup->OpenMenu();
        }
    } else if (UI_MultiColumnTree* tree = Tree(); tree && focused == session.ListView()) {
        switch (key) {
            case PanelKey::Up:
                host::TreeDriver::MoveCursor(*tree, Move::Up, modifiers.shift);
                break;
            case PanelKey::Down:
                host::TreeDriver::MoveCursor(*tree, Move::Down, modifiers.shift);
                break;
            case PanelKey::PageUp:
                host::TreeDriver::MoveCursor(*tree, Move::PageUp, modifiers.shift);
                break;
            case PanelKey::PageDown:
                host::TreeDriver::MoveCursor(*tree, Move::PageDown, modifiers.shift);
                break;
            case PanelKey::Home:
                host::TreeDriver::MoveCursor(*tree, Move::Home, modifiers.shift);
                break;
            case PanelKey::End:
                host::TreeDriver::MoveCursor(*tree, Move::End, modifiers.shift);
                break;
            case PanelKey::Enter:
                host::TreeDriver::Activate(*tree);
                break;
            case PanelKey::Escape:
                host::TreeDriver::ClearSelection(*tree);
                break;
            default:
                break;
        }
    }
    session.Repaint();
}

bool PanelInput::Focusable(const ViewBase* view) const {
    if (!ShownUpward(view)) return false;
    if (view == session.ListView()) return true;
    if (const auto* button = dynamic_cast<const TextButton*>(view)) return button->IsEnabled();
    if (const auto* popup = dynamic_cast<const TextPopup*>(view)) return !popup->GetItems().empty();
    return false;
}

void PanelInput::MoveFocus(bool forward) {
    std::vector<ViewBase*> ring;
    for (ViewBase* view : session.Views()) {
        if (Focusable(view)) ring.push_back(view);
    }
    if (ring.empty()) return;
    const ViewBase* focused = session.Frame().GetFocusedView();
    std::size_t at = ring.size();
    for (std::size_t i = 0; i < ring.size(); ++i) {
        if (ring[i] == focused) at = i;
    }
    std::size_t next = 0;
    if (at == ring.size()) {
        next = forward ? 0 : ring.size() - 1;
    } else {
        next = forward ? (at + 1) % ring.size() : (at + ring.size() - 1) % ring.size();
    }
    session.Frame().SetFocusedView(ring[next]);
}

void PanelInput::Resize(int width, int height) {
    session.Frame().Resize(width, height);
    session.Repaint();
}

}  // namespace app
