#pragma once

#include <cstddef>

#include "host/draw/Geometry.h"

namespace host {

// The keys the host's controls answer.
enum class InputKey { Up, Down, PageUp, PageDown, Home, End, Enter, Escape, Tab, BackTab, Space };

// A mouse button pressed or released, or the pointer moved, in the coordinates of whoever
// receives it: the frame's at the frame, a node's own at a node. Modifiers are kModifierShift
// and kModifierControl.
struct PointerEvent {
    enum class Kind { Press, Release, Motion };

    Kind kind = Kind::Press;
    PointT<float> point;
    Flags<unsigned char> modifiers;
    int clickCount = 1;  // 2 for the second press of a double click

    static PointerEvent Press(PointT<float> point, Flags<unsigned char> modifiers,
                              int clickCount = 1) {
        return {Kind::Press, point, modifiers, clickCount};
    }
    static PointerEvent Release(PointT<float> point) { return {Kind::Release, point, {}, 1}; }
    static PointerEvent Motion(PointT<float> point) { return {Kind::Motion, point, {}, 1}; }
};

// The wheel turned by steps, positive down and right (with shift a vertical step scrolls
// sideways); or, as a script or a scrollbar's arrow gives it, a scroll by exact amounts: whole
// rows down and view units right.
struct WheelEvent {
    float dx = 0;
    float dy = 0;
    Flags<unsigned char> modifiers;
    bool exact = false;
    long rows = 0;
    float units = 0;

    // How far a list moves for one step.
    static constexpr long kRowsPerStep = 3;
    static constexpr float kUnitsPerStep = 40.0f;

    static WheelEvent Steps(float dx, float dy, Flags<unsigned char> modifiers) {
        return {dx, dy, modifiers, false, 0, 0};
    }
    static WheelEvent ByRows(long rows) { return {0, 0, {}, true, rows, 0}; }
    static WheelEvent ByUnits(float units) { return {0, 0, {}, true, 0, units}; }
};

// What a handler did with an event. Grab keeps the pointer's motion and release coming to the
// handler until the release; Activate, from a release, asks the frame to carry the control's
// action out once it has painted the release.
enum class InputResult { Ignored, Taken, Grab, Activate };

struct KeyEvent {
    InputKey key = InputKey::Enter;
    Flags<unsigned char> modifiers;
};

}  // namespace host
