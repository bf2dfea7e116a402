#include "app/PanelInput.h"

#include "app/HostSession.h"

namespace app {
namespace {

Flags<unsigned char> HostModifiers(InputModifiers modifiers) {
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

void PanelInput::Press(PointT<float> point, InputModifiers modifiers, int clickCount) {
    session.Frame().Dispatch(
        host::PointerEvent::Press(point, HostModifiers(modifiers), clickCount));
    session.Repaint();
}

void PanelInput::Motion(PointT<float> point) {
    // Only a held button or thumb follows the pointer; other motion paints nothing.
    if (session.Frame().Dispatch(host::PointerEvent::Motion(point))) session.Repaint();
}

void PanelInput::Release(PointT<float> point) {
    session.Frame().Dispatch(host::PointerEvent::Release(point));
    session.Repaint();
}

void PanelInput::Wheel(float dx, float dy, InputModifiers modifiers) {
    if (session.Frame().Dispatch(host::WheelEvent::Steps(dx, dy, HostModifiers(modifiers))))
        session.Repaint();
}

void PanelInput::Key(PanelKey key, InputModifiers modifiers) {
    session.Frame().Dispatch(host::KeyEvent{key, HostModifiers(modifiers)});
    session.Repaint();
}

void PanelInput::Resize(int width, int height) {
    session.Frame().Resize(width, height);
    session.Repaint();
}

}  // namespace app
