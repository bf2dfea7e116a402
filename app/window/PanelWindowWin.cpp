// The panel in a Win32 top-level window. The client area shows the renderer's pixels of the
// host's frame; the window's messages are handed to the window controller in the host's terms.
#define NOMINMAX
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "app/session/EnvironmentError.h"
#include "app/session/HostSession.h"
#include "app/window/KeyTableWin.h"
#include "app/window/MessageBoxDialogWin.h"
#include "app/window/MonitorScaleWin.h"
#include "app/window/PanelWindow.h"
#include "app/window/WindowController.h"
#include "host/core/WideText.h"
#include "host/draw/Renderer.h"
#include "host/toolkit/UI_NodeBase.h"

namespace app::window {
namespace {

constexpr wchar_t kWindowClass[] = L"NelvaraPanelWindow";
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;
// While a message box runs its own loop, the controller's turns come from this timer.
constexpr UINT_PTR kBoxTickTimer = 1;
constexpr UINT kBoxTickMilliseconds = 250;

}  // namespace

bool OpenDisplay(std::string&) {
    // The desktop is always there on Windows.
    return true;
}

struct PanelWindow::Impl final : NativeWindow {
    Impl(HostSession& session, LiveFeed& live, std::size_t skippedOnLoad)
        : session(session),
          controller(session, live, skippedOnLoad, WindowController::AnnouncesReady()) {}
    // What Run set up for the window is undone however it ended.
    ~Impl() override {
        SetConsoleCtrlHandler(OnConsoleControl, FALSE);
        if (window) DestroyWindow(window);
        controller.Detach();
        if (wake) CloseHandle(wake);
        current = nullptr;
        // What is drawn after the window has closed is drawn at the system's scale again.
        host::SetViewScaleFactor(host::SystemScaleFactor());
    }

    static Impl* current;  // the window the console handler speaks to

    HostSession& session;
    WindowController controller;
    HWND window = nullptr;
    HANDLE wake = nullptr;  // set when a plug-in posts to the host's queue
    DWORD untilDue = INFINITE;
    float scale = 1.0f;
    std::unique_ptr<host::DibSurface> surface;
    bool frameStale = true;
    bool capturing = false;
    int wheelPart = 0, sideWheelPart = 0;  // of a notch, not yet scrolled
    HWND openBox = nullptr;
    std::exception_ptr failure;  // thrown while handling a message

    void Redraw() override {
        if (!window) return;
        frameStale = true;
        InvalidateRect(window, nullptr, FALSE);
    }
    void SetTitle(const std::string& title) override {
        if (window) SetWindowTextW(window, host::WideFromUTF8(title).c_str());
    }
    void ScheduleTick(std::optional<std::chrono::milliseconds> wait) override {
        untilDue =
            wait ? static_cast<DWORD>(std::min<long long>(wait->count(), INFINITE - 1)) : INFINITE;
    }
    // The loop turns after every message and wake-up, and the follower polls on its own time.
    void WatchDescriptor(std::optional<int>) override {}
    void Wake() override { SetEvent(wake); }
    int RunBox(const host::MessageBoxRecord& box) override {
        SetTimer(window, kBoxTickTimer, kBoxTickMilliseconds, nullptr);
        const int result =
            RunMessageBoxDialog(window, box, &openBox, [this] { controller.Quit(); });
        if (window) KillTimer(window, kBoxTickTimer);
        return result;
    }
    void CloseBox() override {
        if (openBox) PostMessageW(openBox, WM_CLOSE, 0, 0);
    }
    void Close() override {
        if (window) DestroyWindow(window);
    }

    void Build();
    // The client area's pixels as view units.
    PointT<float> InPanel(LPARAM position) const {
        return {static_cast<float>(GET_X_LPARAM(position)) / scale,
                static_cast<float>(GET_Y_LPARAM(position)) / scale};
    }
    void ResizeToClient(int pixelWidth, int pixelHeight) {
        controller.Resize(static_cast<int>(std::lround(static_cast<float>(pixelWidth) / scale)),
                          static_cast<int>(std::lround(static_cast<float>(pixelHeight) / scale)));
    }
    void Paint();
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    static BOOL WINAPI OnConsoleControl(DWORD) {
        // Another thread's: the window hears of it through its queue, as of its close button.
        if (current && current->window) PostMessageW(current->window, WM_CLOSE, 0, 0);
        return TRUE;
    }
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* impl = reinterpret_cast<Impl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (!impl || !impl->window || impl->failure) {
            return DefWindowProcW(window, message, wParam, lParam);
        }
        // Nothing may be thrown through the system's frames: the failure closes the box and
        // goes on from Run.
        try {
            return impl->Handle(message, wParam, lParam);
        } catch (...) {
            impl->failure = std::current_exception();
            impl->CloseBox();
            PostQuitMessage(1);
            return 0;
        }
    }
};

PanelWindow::Impl* PanelWindow::Impl::current = nullptr;

void PanelWindow::Impl::Build() {
    BecomePerMonitorDpiAware();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);

    HWND made =
        CreateWindowExW(0, kWindowClass, L"Events", kWindowStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, this);
    if (!made) {
        throw EnvironmentError("--window: cannot make the window (error " +
                               std::to_string(GetLastError()) + ")");
    }
    window = made;
    // The panel keeps its size in view units; on a scaled monitor it takes more pixels.
    scale = ScaleOf(window);
    host::SetViewScaleFactor(scale);
    const Rect client = session.Frame().GetClientRect();
    RECT outer{0, 0, static_cast<LONG>(std::lround(static_cast<float>(client.Width()) * scale)),
               static_cast<LONG>(std::lround(static_cast<float>(client.Height()) * scale))};
    AdjustWindowRectExForDpi(&outer, kWindowStyle, FALSE, 0, GetDpiForWindow(window));
    controller.Open(*this);
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
}

void PanelWindow::Impl::Paint() {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT area;
    GetClientRect(window, &area);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width > 0 && height > 0) {
        // The panel is drawn into the surface once after each change and copied from there.
        if (!surface || surface->Width() != width || surface->Height() != height) {
            surface = std::make_unique<host::DibSurface>(width, height);
            frameStale = true;
        }
        if (frameStale) {
            host::Paint(*surface, session.LastPaint(), scale);
            frameStale = false;
        }
        BitBlt(dc, 0, 0, width, height, surface->DC(), 0, 0, SRCCOPY);
    }
    EndPaint(window, &paint);
    if (controller.TakeReadyAnnouncement()) {
        GdiFlush();
        controller.AnnounceReady();
    }
}

LRESULT PanelWindow::Impl::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_SIZE:
            if (wParam != SIZE_MINIMIZED) ResizeToClient(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_DPICHANGED: {
            scale = ScaleOfDpi(HIWORD(wParam));
            host::SetViewScaleFactor(scale);
            // The system suggests the window's rectangle at the new scale; WM_SIZE follows.
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            SetWindowPos(window, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            RECT area;
            GetClientRect(window, &area);
            ResizeToClient(area.right, area.bottom);
            return 0;
        }
        case WM_TIMER:
            if (wParam == kBoxTickTimer) controller.Tick();
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            // Drags go on outside the window until the button is released.
            SetCapture(window);
            capturing = true;
            controller.Press(InPanel(lParam), ModifiersFromMouseKeys(static_cast<unsigned>(wParam)),
                             message == WM_LBUTTONDBLCLK ? 2 : 1);
            return 0;
        case WM_LBUTTONUP:
            if (capturing) {
                capturing = false;
                ReleaseCapture();
            }
            controller.Release(InPanel(lParam));
            return 0;
        case WM_MOUSEMOVE:
            controller.Motion(InPanel(lParam), capturing);
            return 0;
        case WM_CAPTURECHANGED:
            capturing = false;
            return 0;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL: {
            const bool vertical = message == WM_MOUSEWHEEL;
            const auto steps = static_cast<float>(
                WheelNotches(vertical ? wheelPart : sideWheelPart, GET_WHEEL_DELTA_WPARAM(wParam)));
            // The system counts a vertical turn away from the user as positive; the panel
            // scrolls down for positive steps.
            if (steps != 0) {
                controller.Wheel(vertical ? 0 : steps, vertical ? -steps : 0,
                                 ModifiersFromMouseKeys(GET_KEYSTATE_WPARAM(wParam)));
            }
            return 0;
        }
        case WM_KEYDOWN: {
            const std::optional<KeyPress> press =
                KeyPressFromVirtualKey(static_cast<unsigned>(wParam), ModifiersHeld());
            if (!press) break;
            controller.Key(press->action, press->modifiers);
            return 0;
        }
        case WM_CLOSE:
            if (controller.CloseRequested()) DestroyWindow(window);
            return 0;
        case WM_DESTROY:
            window = nullptr;
            PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

PanelWindow::PanelWindow(HostSession& session, LiveFeed& live, std::size_t skippedOnLoad)
    : impl(std::make_unique<Impl>(session, live, skippedOnLoad)) {}

PanelWindow::~PanelWindow() = default;

std::string PanelWindow::Run() {
    Impl& self = *impl;
    Impl::current = &self;
    self.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    SetConsoleCtrlHandler(Impl::OnConsoleControl, TRUE);
    self.Build();
    // The loop sleeps until a message comes, a plug-in posts to the host's queue or the
    // controller's next turn is due; it turns once each time it wakes.
    bool running = true;
    while (running) {
        const HANDLE wake = self.wake;
        MsgWaitForMultipleObjectsEx(1, &wake, self.untilDue, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                running = false;
                break;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (self.failure) std::rethrow_exception(self.failure);
        if (running && self.window) self.controller.Tick();
    }
    // A Win32 window has no display to lose.
    return {};
}

}  // namespace app::window
