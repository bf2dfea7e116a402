#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace app::window {

// Asks for per-monitor awareness where the system offers it, so that the window hears of its
// monitor's scale; where it is already set (as under Wine) or not known, nothing changes.
void BecomePerMonitorDpiAware();
// The scale of dots an inch over the standard 96: of the window's monitor, or of a dpi given.
float ScaleOf(HWND window);
float ScaleOfDpi(UINT dpi);

}  // namespace app::window
