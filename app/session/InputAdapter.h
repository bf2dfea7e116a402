#pragma once

#include "host/draw/Geometry.h"
#include "host/toolkit/UI_InputEvent.h"

namespace app {

class HostSession;

// The keys the panel answers, whichever front end they come from.
using PanelKey = host::InputKey;

// The modifiers held, as the host's input events carry them (kModifierShift, kModifierControl).
using InputModifiers = Flags<unsigned char>;

// What a person does to the panel, in panel coordinates, handed to the host's frame as its own
// input events: the part of every interactive front end that is not the window system's. The
// frame and the controls decide what each press, key and wheel step does. Input the frame took
// ends with a layout and paint, and its call returns true; input it did not take (a release
// nothing held, motion without a held button or thumb, input while a box is open) changes
// nothing and paints nothing. The queue is left to its pump. The keyboard focus starts on the
// list.
class InputAdapter {
public:
    explicit InputAdapter(HostSession& session);
    InputAdapter(const InputAdapter&) = delete;
    InputAdapter& operator=(const InputAdapter&) = delete;

    // A button press; clickCount 2 is the second press of a double click.
    bool Press(PointT<float> point, InputModifiers modifiers, int clickCount);
    bool Motion(PointT<float> point);
    bool Release(PointT<float> point);
    // Wheel steps, positive down and right; with shift a vertical step scrolls sideways.
    bool Wheel(float dx, float dy, InputModifiers modifiers);
    bool Key(PanelKey key, InputModifiers modifiers);
    // Always lays out and paints.
    void Resize(int width, int height);

    static constexpr long kWheelRows = host::WheelEvent::kRowsPerStep;
    static constexpr float kWheelColumnStep = host::WheelEvent::kUnitsPerStep;

private:
    // Lays out and paints when the frame took the input.
    bool Painted(bool taken);

    HostSession& session;
};

}  // namespace app
