#include "app/window/MessageBoxDialogWin.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/window/BoxText.h"
#include "app/window/KeyTableWin.h"

namespace app::window {
namespace {

// In view units, at 96 dots an inch; the box's width for short texts, its margins and its
// button; the shares of the work area it may take.
constexpr int kLeastWidth = 440;
constexpr int kSpacing = 12;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 26;
constexpr double kMostWidthShare = 0.6;
constexpr double kMostHeightShare = 0.7;
// Of a long text only this many units are measured to size the box: a longer text fills the
// box's most height.
constexpr std::size_t kMeasuredUnits = 8192;
constexpr int kTextId = 100;
constexpr UINT kShowStart = WM_APP + 1;

struct Dialog {
    const host::MessageBoxRecord* box = nullptr;
    HWND* openBox = nullptr;
    std::wstring text;  // with CR LF line ends, as the edit control takes them
    HFONT font = nullptr;
    bool cancel = false;  // whether the box offers Cancel
    const std::function<void()>* quit = nullptr;
};

// The box open on this thread: a box is modal, so there is one at a time.
thread_local Dialog* openDialog = nullptr;

// The dialog's own loop hands every message to this thread's message filter before its
// controls see it: the window's quit key quits from the box too, and the quit closes the box
// first. Keys reach the focused control, not the dialog, so the dialog's procedure would
// never hear it.
LRESULT CALLBACK FilterBoxMessage(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && openDialog && openDialog->quit && *openDialog->quit &&
        (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN)) {
        const std::optional<KeyPress> press =
            KeyPressFromVirtualKey(static_cast<unsigned>(message->wParam), ModifiersHeld());
        if (press && press->action.kind == KeyAction::Kind::Quit) {
            (*openDialog->quit)();
            return TRUE;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::wstring EditText(const UString& shown) {
    std::wstring text;
    text.reserve(shown.size() + shown.size() / 32);
    for (const char16_t unit : shown) {
        if (unit == u'\n') text += L'\r';
        text += static_cast<wchar_t>(unit);
    }
    return text;
}

// The rectangle text needs in dc's font: unwrapped (width 0), or wrapped at width.
SIZE TextSize(HDC dc, const std::wstring& text, int width) {
    RECT rect{0, 0, std::max(width, 1), 0};
    UINT format = DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | DT_EDITCONTROL;
    if (width > 0) format |= DT_WORDBREAK;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

RECT WorkArea(HWND window) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        return monitor.rcWork;
    }
    RECT area{0, 0, 1024, 768};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

HWND Child(HWND parent, const wchar_t* type, const wchar_t* text, DWORD style, int id, HFONT font) {
    HWND child = CreateWindowExW(0, type, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 GetModuleHandleW(nullptr), nullptr);
    if (child && font) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return child;
}

void Build(HWND window, Dialog& dialog) {
    const UINT dpi = GetDpiForWindow(window);
    const double scale = dpi > 0 ? dpi / 96.0 : 1.0;
    const auto px = [scale](int units) { return static_cast<int>(std::lround(units * scale)); };

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
        dialog.font = CreateFontIndirectW(&metrics.lfMessageFont);
    }
    HFONT font = dialog.font ? dialog.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));

    HWND text =
        Child(window, L"EDIT", L"",
              WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, kTextId, font);
    // Past the edit control's usual limit of 32,767 characters.
    SendMessageW(text, EM_SETLIMITTEXT, 0, 0);
    HWND ok = Child(window, L"BUTTON", L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, font);
    HWND cancel = dialog.cancel ? Child(window, L"BUTTON", L"Cancel", WS_TABSTOP | BS_PUSHBUTTON,
                                        IDCANCEL, font)
                                : nullptr;

    // Sized from the start of the text, as it wraps at the box's width.
    const RECT work = WorkArea(GetWindow(window, GW_OWNER) ? GetWindow(window, GW_OWNER) : window);
    const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
    const std::wstring measured = dialog.text.substr(0, kMeasuredUnits);
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    const int bar = GetSystemMetricsForDpi(SM_CXVSCROLL, dpi);
    const int margin = px(4);  // the edit control's own, about its text
    const int mostWidth = std::max(px(kLeastWidth), static_cast<int>(workWidth * kMostWidthShare));
    const int width = std::clamp(
        static_cast<int>(TextSize(dc, measured, 0).cx) + 2 * px(kSpacing) + bar + 2 * margin,
        px(kLeastWidth), mostWidth);
    const int textWidth = width - 2 * px(kSpacing);
    const int around = 3 * px(kSpacing) + px(kButtonHeight);
    int clientHeight = 0;
    {
        RECT outer{0, 0, width, 0};
        AdjustWindowRectExForDpi(&outer, GetWindowLongW(window, GWL_STYLE), FALSE,
                                 GetWindowLongW(window, GWL_EXSTYLE), dpi);
        const int frame = outer.bottom - outer.top;
        const int mostTextHeight =
            std::max(px(20), static_cast<int>(workHeight * kMostHeightShare) - around - frame);
        const int wrapped =
            measured.size() < dialog.text.size()
                ? mostTextHeight
                : static_cast<int>(TextSize(dc, measured, textWidth - bar - 2 * margin).cy) +
                      2 * margin;
        clientHeight = std::min(wrapped, mostTextHeight) + around;
    }
    SelectObject(dc, old);
    ReleaseDC(window, dc);

    const int textHeight = clientHeight - around;
    MoveWindow(text, px(kSpacing), px(kSpacing), textWidth, textHeight, FALSE);
    // The text goes in once the control has its width: the control wraps its lines as the text
    // arrives and again at every change of its width.
    SetWindowTextW(text, dialog.text.c_str());
    // The box opens on the text's start.
    SendMessageW(text, EM_SETSEL, 0, 0);
    SendMessageW(text, EM_SCROLLCARET, 0, 0);
    const int buttonTop = px(kSpacing) * 2 + textHeight;
    int right = width - px(kSpacing);
    if (cancel) {
        MoveWindow(cancel, right - px(kButtonWidth), buttonTop, px(kButtonWidth), px(kButtonHeight),
                   FALSE);
        right -= px(kButtonWidth) + px(kSpacing) / 2;
    }
    MoveWindow(ok, right - px(kButtonWidth), buttonTop, px(kButtonWidth), px(kButtonHeight), FALSE);

    // Over the middle of the owner, kept inside the work area.
    RECT outer{0, 0, width, clientHeight};
    AdjustWindowRectExForDpi(&outer, GetWindowLongW(window, GWL_STYLE), FALSE,
                             GetWindowLongW(window, GWL_EXSTYLE), dpi);
    const int outerWidth = outer.right - outer.left;
    const int outerHeight = std::min<int>(outer.bottom - outer.top, workHeight);
    RECT owner = work;
    if (HWND parent = GetWindow(window, GW_OWNER)) GetWindowRect(parent, &owner);
    const int left = std::clamp<int>((owner.left + owner.right - outerWidth) / 2, work.left,
                                     std::max<int>(work.left, work.right - outerWidth));
    const int top = std::clamp<int>((owner.top + owner.bottom - outerHeight) / 2, work.top,
                                    std::max<int>(work.top, work.bottom - outerHeight));
    SetWindowPos(window, nullptr, left, top, outerWidth, outerHeight, SWP_NOZORDER);
    SetFocus(ok);
}

INT_PTR CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* dialog = reinterpret_cast<Dialog*>(GetWindowLongPtrW(window, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            dialog = reinterpret_cast<Dialog*>(lParam);
            SetWindowLongPtrW(window, DWLP_USER, lParam);
            if (dialog->openBox) *dialog->openBox = window;
            SetWindowTextW(window, reinterpret_cast<const wchar_t*>(dialog->box->caption.c_str()));
            Build(window, *dialog);
            // Showing the dialog gives the text the focus with all of it selected, which
            // scrolls it to its end: once shown, it goes back to the text's start.
            PostMessageW(window, kShowStart, 0, 0);
            return FALSE;  // the focus is set: on OK
        case kShowStart:
            SendDlgItemMessageW(window, kTextId, EM_SETSEL, 0, 0);
            SendDlgItemMessageW(window, kTextId, EM_SCROLLCARET, 0, 0);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                EndDialog(window, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                // Escape and closing a box with OK alone choose OK, as the system's box does.
                EndDialog(window, dialog && dialog->cancel ? IDCANCEL : IDOK);
                return TRUE;
            }
            return FALSE;
        case WM_DESTROY:
            if (dialog && dialog->openBox) *dialog->openBox = nullptr;
            return FALSE;
        default:
            return FALSE;
    }
}

// A dialog template of no controls (they are made as the dialog starts) and an empty title:
// DLGTEMPLATE, then no menu, the standard class and the title, each a WORD string.
std::vector<WORD> Template() {
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD) + 3, 0);
    auto* dialog = reinterpret_cast<DLGTEMPLATE*>(words.data());
    dialog->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog->cdit = 0;
    return words;
}

}  // namespace

int RunMessageBoxDialog(HWND owner, const host::MessageBoxRecord& box, HWND* openBox,
                        const std::function<void()>& quit) {
    Dialog dialog;
    dialog.box = &box;
    dialog.openBox = openBox;
    dialog.quit = &quit;
    dialog.text = EditText(WithShortParagraphs(ShownBoxText(box.text).shown));
    dialog.cancel = (box.flags & kMessageBox_OKCancel) != 0;
    const std::vector<WORD> words = Template();
    Dialog* const outer = std::exchange(openDialog, &dialog);
    HHOOK filter = SetWindowsHookExW(WH_MSGFILTER, FilterBoxMessage, nullptr, GetCurrentThreadId());
    const INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(words.data()), owner,
        Procedure, reinterpret_cast<LPARAM>(&dialog));
    if (filter) UnhookWindowsHookEx(filter);
    openDialog = outer;
    if (dialog.font) DeleteObject(dialog.font);
    if (openBox) *openBox = nullptr;
    return result == IDCANCEL ? IDCANCEL : IDOK;
}

}  // namespace app::window
