// The panel in a Win32 top-level window. The client area shows the renderer's pixels of the
// host's frame; input goes through InputAdapter and the key table as in every front end.
#define NOMINMAX
#include <windows.h>
#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/session/EnvironmentError.h"
#include "app/session/HostSession.h"
#include "app/session/InputAdapter.h"
#include "app/session/LiveFeed.h"
#include "app/window/KeyTable.h"
#include "app/window/KeyTableWin.h"
#include "app/window/MessageBoxDialogWin.h"
#include "app/window/PanelWindow.h"
#include "app/window/WindowTitle.h"
#include "host/core/WideText.h"
#include "host/draw/Renderer.h"
#include "host/messaging/UIQueue.h"
#include "host/toolkit/UI_NodeBase.h"
#include "host/ui/MessageBox.h"

namespace app::window {
namespace {

constexpr wchar_t kWindowClass[] = L"NelvaraPanelWindow";
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW;
constexpr UINT kQuitMessage = WM_APP + 1;
// While a message box runs its own loop, the live session turns on this timer instead.
constexpr UINT_PTR kBoxTickTimer = 1;
// Held reports post nothing more; the title still counts them as they come.
constexpr std::chrono::milliseconds kTitleRefresh{250};
constexpr float kStandardDpi = 96.0f;

bool AnnounceReady() {
    const char* ready = std::getenv("NELVARA_WINDOW_READY");
    return ready && std::string(ready) == "1";
}

// Per-monitor awareness, asked for where the system offers it; where it is already set (as under
// Wine) or not known, the call fails and nothing changes.
void BecomePerMonitorDpiAware() {
    using SetContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (!user32) return;
    const auto set = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    if (set) set(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
}

float ScaleOf(HWND window) {
    const UINT dpi = GetDpiForWindow(window);
    return dpi > 0 ? static_cast<float>(dpi) / kStandardDpi : 1.0f;
}

}  // namespace

bool OpenDisplay(std::string&) {
    // The desktop is always there on Windows.
    return true;
}

struct PanelWindow::Impl {
    Impl(HostSession& session, LiveFeed& live, std::size_t skippedOnLoad)
        : session(session), live(live), input(session), skippedOnLoad(skippedOnLoad) {}

    static Impl* current;  // the window the presenter and the console handler speak to

    HostSession& session;
    LiveFeed& live;
    InputAdapter input;
    std::size_t skippedOnLoad;  // lines of the events file skipped as it was read
    HWND window = nullptr;
    HANDLE wake = nullptr;  // set when a plug-in posts to the host's queue
    float scale = 1.0f;
    bool announceReady = AnnounceReady();
    bool readyPending = false;
    int boxesOpen = 0;
    bool quitting = false;
    std::optional<std::pair<int, int>> deferredSize;
    std::string title;
    std::unique_ptr<host::DibSurface> surface;
    bool frameStale = true;
    bool capturing = false;
    int wheelPart = 0, sideWheelPart = 0;  // of a notch, not yet scrolled
    HWND openBox = nullptr;
    std::exception_ptr failure;  // thrown while handling a message

    void Build();
    void Changed() {
        if (!window) return;
        UpdateTitle();
        frameStale = true;
        InvalidateRect(window, nullptr, FALSE);
    }
    void UpdateTitle() {
        if (!window) return;
        std::string now = WindowTitle(CurrentTitleCounts(live, skippedOnLoad));
        if (now == title) return;
        title = std::move(now);
        SetWindowTextW(window, host::WideFromUTF8(title).c_str());
    }
    // The client area's pixels as view units.
    PointT<float> InPanel(LPARAM position) const {
        return {static_cast<float>(GET_X_LPARAM(position)) / scale,
                static_cast<float>(GET_Y_LPARAM(position)) / scale};
    }
    void ResizeToClient(int pixelWidth, int pixelHeight) {
        const int width = static_cast<int>(std::lround(static_cast<float>(pixelWidth) / scale));
        const int height = static_cast<int>(std::lround(static_cast<float>(pixelHeight) / scale));
        Resize(width, height);
    }
    void Resize(int width, int height) {
        // The module is inside its box call while a box is open: the panel hears of the new size
        // once the box has closed.
        if (boxesOpen > 0) {
            deferredSize = {width, height};
            return;
        }
        const Rect client = session.Frame().GetClientRect();
        if (client.Width() != width || client.Height() != height) input.Resize(width, height);
        readyPending = announceReady;
        Changed();
    }
    void Quit() {
        quitting = true;
        if (boxesOpen > 0) {
            // The box closes first; the window goes once the module's call has returned.
            if (openBox) PostMessageW(openBox, WM_CLOSE, 0, 0);
        } else if (window) {
            DestroyWindow(window);
        }
    }
    void Paint();
    // How long the loop may sleep: until the live loop's next turn, or the title's next count
    // while reports are held; for ever when nothing is pending.
    DWORD UntilDue() const {
        using Clock = LiveFeed::Clock;
        const Clock::time_point now = Clock::now();
        std::optional<Clock::time_point> due = live.NextDue();
        if (host::UIQueue::Instance().Pending() > 0) {
            due = std::min(due.value_or(Clock::time_point::max()), now + kTitleRefresh);
        }
        if (!due) return INFINITE;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*due - now).count();
        return static_cast<DWORD>(std::clamp<long long>(left, 0, INFINITE - 1));
    }
    void Tick() {
        if (live.Tick()) {
            Changed();
        } else {
            UpdateTitle();
        }
    }
    int Present(const host::MessageBoxRecord& box);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    static int Presenter(const host::MessageBoxRecord& box, int defaultResult) {
        return current ? current->Present(box) : defaultResult;
    }
    static BOOL WINAPI OnConsoleControl(DWORD) {
        // Another thread's: the window hears of it through its queue.
        if (current && current->window) PostMessageW(current->window, kQuitMessage, 0, 0);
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
        // Nothing may be thrown through the system's frames: the failure closes the window and
        // goes on from Run.
        try {
            return impl->Handle(message, wParam, lParam);
        } catch (...) {
            impl->failure = std::current_exception();
            impl->quitting = true;
            if (impl->openBox) PostMessageW(impl->openBox, WM_CLOSE, 0, 0);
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
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    UpdateTitle();
    readyPending = announceReady;
    // The list holds still while the user works with it, as in the other toolkit's window.
    live.HoldForTheUser();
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
    if (readyPending) {
        readyPending = false;
        GdiFlush();
        const Rect client = session.Frame().GetClientRect();
        std::fprintf(stderr, "painted %dx%d\n", client.Width(), client.Height());
        std::fflush(stderr);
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
            scale = static_cast<float>(HIWORD(wParam)) / kStandardDpi;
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
            if (wParam == kBoxTickTimer) Tick();
            return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_MOUSEMOVE: {
            if (boxesOpen > 0) return 0;
            const PointT<float> at = InPanel(lParam);
            if (message == WM_LBUTTONUP) {
                if (capturing) {
                    capturing = false;
                    ReleaseCapture();
                }
                input.Release(at);
            } else if (message == WM_MOUSEMOVE) {
                input.Motion(at);
                // Only a drag is the user's work with the list; the pointer passing over is not.
                if (!capturing) {
                    Changed();
                    return 0;
                }
            } else {
                // Drags go on outside the window until the button is released.
                SetCapture(window);
                capturing = true;
                const InputModifiers modifiers =
                    ModifiersFromMouseKeys(static_cast<unsigned>(wParam));
                input.Press(at, modifiers, message == WM_LBUTTONDBLCLK ? 2 : 1);
            }
            // The press may have opened a box; the panel may be gone once the window is
            // quitting.
            if (!quitting) Changed();
            live.NoteInput();
            return 0;
        }
        case WM_CAPTURECHANGED:
            capturing = false;
            return 0;
        case WM_MOUSEWHEEL:
        case WM_MOUSEHWHEEL: {
            if (boxesOpen > 0) return 0;
            // A fine wheel sends parts of a notch; the panel scrolls by whole notches.
            int& part = message == WM_MOUSEWHEEL ? wheelPart : sideWheelPart;
            part += GET_WHEEL_DELTA_WPARAM(wParam);
            const int steps = part / WHEEL_DELTA;
            part -= steps * WHEEL_DELTA;
            if (steps == 0) return 0;
            const InputModifiers modifiers = ModifiersFromMouseKeys(GET_KEYSTATE_WPARAM(wParam));
            // The system counts a vertical turn away from the user as positive; the panel
            // scrolls down for positive steps.
            if (message == WM_MOUSEWHEEL) {
                input.Wheel(0, static_cast<float>(-steps), modifiers);
            } else {
                input.Wheel(static_cast<float>(steps), 0, modifiers);
            }
            Changed();
            live.NoteInput();
            return 0;
        }
        case WM_KEYDOWN: {
            if (boxesOpen > 0) break;
            const std::optional<KeyCode> key = KeyCodeFromVirtualKey(static_cast<unsigned>(wParam));
            if (!key) break;
            const InputModifiers modifiers{GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0};
            const std::optional<KeyAction> action = MapKey(*key, modifiers);
            if (!action) break;
            if (action->kind == KeyAction::Kind::Quit) {
                Quit();
                return 0;
            }
            input.Key(action->key, modifiers);
            if (!quitting) Changed();
            live.NoteInput();
            return 0;
        }
        case kQuitMessage:
            Quit();
            return 0;
        case WM_CLOSE:
            Quit();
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

int PanelWindow::Impl::Present(const host::MessageBoxRecord& box) {
    // The host holds its queue while a box is open: the module's call is still running, so
    // nothing else of the module's runs until the box has closed. Reports go on arriving, the
    // followed file is still read, and what came is delivered together after.
    live.Pacer().Hold();
    ++boxesOpen;
    SetTimer(window, kBoxTickTimer, static_cast<UINT>(kTitleRefresh.count()), nullptr);
    // The box is the program's own: the system's sizes itself to its whole text, past the
    // screen for a long one.
    const int result = RunMessageBoxDialog(window, box, &openBox);
    if (window) KillTimer(window, kBoxTickTimer);
    --boxesOpen;
    live.Pacer().Release();
    if (quitting) {
        if (window) DestroyWindow(window);
    } else if (deferredSize) {
        const auto [width, height] = *deferredSize;
        deferredSize.reset();
        Resize(width, height);
    }
    return result;
}

PanelWindow::PanelWindow(HostSession& session, LiveFeed& live, std::size_t skippedOnLoad)
    : impl(std::make_unique<Impl>(session, live, skippedOnLoad)) {}

PanelWindow::~PanelWindow() = default;

std::string PanelWindow::Run() {
    Impl& self = *impl;
    // What Run sets up for the window is undone however it ends.
    struct Installed {
        explicit Installed(Impl& self) : self(self) {
            Impl::current = &self;
            self.wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
            host::UIQueue::Instance().SetPostHook([wake = self.wake] { SetEvent(wake); });
            host::SetMessageBoxPresenter(Impl::Presenter);
            SetConsoleCtrlHandler(Impl::OnConsoleControl, TRUE);
        }
        ~Installed() {
            SetConsoleCtrlHandler(Impl::OnConsoleControl, FALSE);
            if (self.window) DestroyWindow(self.window);
            host::SetMessageBoxPresenter(nullptr);
            host::UIQueue::Instance().SetPostHook(nullptr);
            if (self.wake) CloseHandle(self.wake);
            Impl::current = nullptr;
            // What is drawn after the window has closed is drawn at the system's scale again.
            host::SetViewScaleFactor(host::SystemScaleFactor());
        }
        Impl& self;
    } installed(self);
    self.Build();
    // The loop sleeps until a message comes, a plug-in posts to the host's queue or the live
    // loop's next turn is due.
    bool running = true;
    while (running) {
        const HANDLE wake = self.wake;
        MsgWaitForMultipleObjectsEx(1, &wake, self.UntilDue(), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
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
        if (running && self.window) self.Tick();
    }
    // A Win32 window has no display to lose.
    return {};
}

}  // namespace app::window
