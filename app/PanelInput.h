#pragma once

#include "host/draw/Geometry.h"

class TextButton;
class TextPopup;
class UI_MultiColumnTree;
class ViewBase;

namespace app {

class HostSession;

// The keys the panel answers, whichever front end they come from.
enum class PanelKey { Up, Down, PageUp, PageDown, Home, End, Enter, Escape, Tab, BackTab, Space };

struct InputModifiers {
    bool shift = false;
    bool control = false;
};

// What a person does to the panel, in panel coordinates, turned into the host's clicks, keys,
// scrolls and resizes on the open panel: the part of every interactive front end that is not
// the window system's. Each call ends with a layout and paint; the queue is left to its pump.
// The keyboard focus starts on the list and moves with Tab among the list, the enabled buttons
// and the popup.
class PanelInput {
public:
    explicit PanelInput(HostSession& session);
    PanelInput(const PanelInput&) = delete;
    PanelInput& operator=(const PanelInput&) = delete;

    // A button press; clickCount 2 is the second press of a double click.
    void Press(PointT<float> point, InputModifiers modifiers, int clickCount);
    void Motion(PointT<float> point);
    void Release(PointT<float> point);
    // Wheel steps, positive down and right; with shift a vertical step scrolls sideways.
    void Wheel(float dx, float dy, InputModifiers modifiers);
    void Key(PanelKey key, InputModifiers modifiers);
    void Resize(int width, int height);

    static constexpr long kWheelRows = 3;
    static constexpr float kWheelColumnStep = 40.0f;

private:
    enum class Grab { None, Button, VerticalThumb, HorizontalThumb };

    UI_MultiColumnTree* Tree() const;
    // The tree's top-left corner in panel coordinates.
    PointT<float> TreeOrigin() const;
    // The deepest shown view under point that takes clicks (a button, the popup, the list).
    ViewBase* ViewAt(PointT<float> point) const;
    TextPopup* OpenPopup() const;
    void PressList(PointT<float> point, InputModifiers modifiers, int clickCount);
    void MoveFocus(bool forward);
    bool Focusable(const ViewBase* view) const;

    HostSession& session;
    Grab grab = Grab::None;
    TextButton* grabbedButton = nullptr;  // checked against the panel's views before use
    float grabOffset = 0;                 // from the thumb's start to where it was taken
};

}  // namespace app
