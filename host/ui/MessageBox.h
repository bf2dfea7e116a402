#pragma once

#include <vector>

#include "host/core/HostApi.h"
#include "host/core/UString.h"

// Message box flags: the buttons offered, and the icon.
constexpr unsigned kMessageBox_OK = 0x0;
constexpr unsigned kMessageBox_OKCancel = 0x1;
constexpr unsigned kMessageBox_Information = 0x2;

// Shows a modal message box and returns the button chosen. The host runs headless unless its
// program installs a presenter, so by default nobody chooses and defaultResult is returned.
HOST_API int MessageBoxW(const UString& text, const UString& caption, unsigned flags,
                         int defaultResult);

namespace host {

struct MessageBoxRecord {
    UString caption;
    UString text;
    unsigned flags = 0;
};

// Whether a presenter is showing a box now: the box is modal, so the panel takes no input.
HOST_API bool IsMessageBoxOpen() noexcept;

// Every message box shown since start (or since ClearMessageBoxes), in order.
HOST_API std::vector<MessageBoxRecord> MessageBoxes();
HOST_API void ClearMessageBoxes();

// Lets the host program show boxes for real and return the user's choice; null restores the
// headless default.
using MessageBoxPresenter = int (*)(const MessageBoxRecord& box, int defaultResult);
HOST_API void SetMessageBoxPresenter(MessageBoxPresenter presenter);

// A host's message boxes: those shown, the presenter, and how many are open now.
class HOST_API MessageBoxState {
public:
    int Show(MessageBoxRecord box, int defaultResult);
    const std::vector<MessageBoxRecord>& Shown() const noexcept { return shown; }
    void Clear() noexcept { shown.clear(); }
    void SetPresenter(MessageBoxPresenter p) noexcept { presenter = p; }
    bool Open() const noexcept { return openBoxes > 0; }

private:
    std::vector<MessageBoxRecord> shown;
    MessageBoxPresenter presenter = nullptr;
    int openBoxes = 0;
};

}  // namespace host
