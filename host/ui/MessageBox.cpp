/*
 * Keeps a history of message boxes and asks the installed presenter, if there is one, for the
 * answer. MessageBoxW and the free functions all work on the MessageBoxState held by the host.
 */
#include "host/ui/MessageBox.h"

#include "host/core/CallLog.h"
#include "host/core/Host.h"

int MessageBoxW(const UString& text, const UString& caption, unsigned flags, int defaultResult) {
    host::RecordCall("MessageBoxW", [&] {
        return host::CallArgs{{"text", host::ToUTF8(text)},
                              {"caption", host::ToUTF8(caption)},
                              {"flags", std::int64_t{flags}},
                              {"default", std::int64_t{defaultResult}}};
    });
    return host::Host::Current().Boxes().Show({caption, text, flags}, defaultResult);
}

namespace host {
namespace {

// Counts a box as open while its presenter runs, even if the presenter throws.
class OpenBox {
public:
    explicit OpenBox(int& open) noexcept : open(open) { ++open; }
    // A copy would decrement the same counter a second time on destruction.
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;
    ~OpenBox() { --open; }

private:
    // A count rather than a flag, so a presenter that shows a second box goes 1, 2, 1 and the
    // first still counts as open.
    int& open;
};

}  // namespace

// The box is recorded before the presenter runs, so it stays in the history even if the presenter
// throws. Without a presenter it is never counted as open.
int MessageBoxState::Show(MessageBoxRecord box, int defaultResult) {
    shown.push_back(box);
    if (!presenter) return defaultResult;
    const OpenBox counted(openBoxes);
    return presenter(box, defaultResult);
}

// Returns a copy, so later boxes or a clear do not change a list already taken.
std::vector<MessageBoxRecord> MessageBoxes() {
    return Host::Current().Boxes().Shown();
}

bool IsMessageBoxOpen() noexcept {
    const Host* host = Host::Find();
    // With no host the answer is false.
    return host && const_cast<Host*>(host)->Boxes().Open();
}
void ClearMessageBoxes() {
    Host::Current().Boxes().Clear();
}
void SetMessageBoxPresenter(MessageBoxPresenter p) {
    Host::Current().Boxes().SetPresenter(p);
}

}  // namespace host
