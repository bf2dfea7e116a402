#include "app/session/InputAdapter.h"

#include "app/session/HostSession.h"

namespace app {
namespace {

Flags<unsigned char> HostModifiers(InputModifiers modifiers) {
    unsigned char bits = 0;
    if (modifiers.shift) bits |= kModifierShift;
    if (modifiers.control) bits |= kModifierControl;
    return Flags<unsigned char>(bits);
}

}  // namespace

InputAdapter::InputAdapter(HostSession& session) : session(session) {
    session.Frame().SetFocusedView(session.ListView());
    session.Repaint();
}

void InputAdapter::Press(PointT<float> point, InputModifiers modifiers, int clickCount) {
    session.Frame().Dispatch(
        host::PointerEvent::Press(point, HostModifiers(modifiers), clickCount));
    session.Repaint();
}

void InputAdapter::Motion(PointT<float> point) {
    // Only a held button or thumb follows the pointer; other motion paints nothing.
    if (session.Frame().Dispatch(host::PointerEvent::Motion(point))) session.Repaint();
}

void InputAdapter::Release(PointT<float> point) {
    session.Frame().Dispatch(host::PointerEvent::Release(point));
    session.Repaint();
}

void InputAdapter::Wheel(float dx, float dy, InputModifiers modifiers) {
    if (session.Frame().Dispatch(host::WheelEvent::Steps(dx, dy, HostModifiers(modifiers))))
        session.Repaint();
}

void InputAdapter::Key(PanelKey key, InputModifiers modifiers) {
    session.Frame().Dispatch(host::KeyEvent{key, HostModifiers(modifiers)});
    session.Repaint();
}

void InputAdapter::Resize(int width, int height) {
    session.Frame().Resize(width, height);
    session.Repaint();
}

}  // namespace app
