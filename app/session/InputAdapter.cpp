/*
 * Turns a person's input into host events for the session's frame, and uses the frame's answer
 * both to decide on a repaint and as the caller's result.
 */
#include "app/session/InputAdapter.h"

#include "app/session/HostSession.h"

namespace app {
// The list is looked up once, here, so the panel must already be open: before that ListView gives
// null.
InputAdapter::InputAdapter(HostSession& session) : session(session) {
    session.Frame().SetFocusedView(session.ListView());
    session.Repaint();
}

bool InputAdapter::Press(PointT<float> point, InputModifiers modifiers, int clickCount) {
    return Painted(
        session.Frame().Dispatch(host::PointerEvent::Press(point, modifiers, clickCount)));
}

bool InputAdapter::Motion(PointT<float> point) {
    return Painted(session.Frame().Dispatch(host::PointerEvent::Motion(point)));
}

bool InputAdapter::Release(PointT<float> point) {
    return Painted(session.Frame().Dispatch(host::PointerEvent::Release(point)));
}

bool InputAdapter::Wheel(float dx, float dy, InputModifiers modifiers) {
    return Painted(session.Frame().Dispatch(host::WheelEvent::Steps(dx, dy, modifiers)));
}

bool InputAdapter::Key(PanelKey key, InputModifiers modifiers) {
    return Painted(session.Frame().Dispatch(host::KeyEvent{key, modifiers}));
}

// The dispatch has finished by the time this runs, so the repaint shows its effect.
bool InputAdapter::Painted(bool taken) {
    if (taken) session.Repaint();
    return taken;
}

void InputAdapter::Resize(int width, int height) {
    session.Frame().Resize(width, height);
    session.Repaint();
}

}  // namespace app
