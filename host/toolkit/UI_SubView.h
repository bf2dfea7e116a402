#pragma once

#include "host/toolkit/UI_Container.h"

// The node behind a framework view, and the base of a module's own drawn nodes (an icon view
// derives from it and overrides UI_Draw).
class UI_SubView : public UI_Container {
public:
    UI_SubView() = default;

protected:
    ~UI_SubView() override = default;
};
