/*
 * Opts the process into per-monitor scaling and turns a window's dots an inch into a scale factor,
 * so that 144 gives 1.5.
 */
#include "app/window/MonitorScaleWin.h"

namespace app::window {
namespace {

constexpr float kStandardDpi = 96.0f;

}  // namespace

void BecomePerMonitorDpiAware() {
    using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) return;
    const auto set = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    if (set) set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

float ScaleOf(HWND window) {
    return ScaleOfDpi(GetDpiForWindow(window));
}

float ScaleOfDpi(UINT dpi) {
    // GetDpiForWindow returns 0 for an invalid window; that becomes a scale of 1.
    return dpi > 0 ? static_cast<float>(dpi) / kStandardDpi : 1.0f;
}

}  // namespace app::window
